// Directory-server fan-out: N logged-in clients on loopback, one status change
// announced to all of them, deliveries per second; the same number of
// subscribers of a redis-server channel and one PUBLISH of the same size,
// measured in the same run. Also the server's memory per idle logged-in client.
//
//   bench_fanout <kestrel-directory> [redis-server|-] [N ...]
//   bench_fanout <kestrel-directory> --memory N     memory per idle client only
#include "directoryprotocol.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <spawn.h>
#include <string>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Declared so that posix_spawn can hand the benchmark's own environment to each server it starts.
extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

// Binds a loopback socket to port 0 so the kernel picks an unused port, reads the number back,
// then closes the socket so the server can be started on that port.
int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// Starts args[0] with args as its argument vector and sends the child's stdout and stderr to
// /dev/null. posix_spawn does not search PATH, so the program must be given as a path. A failed
// start ends the whole benchmark.
pid_t spawn(const std::vector<std::string> &args)
{
    std::vector<char *> argv;
    for (const auto &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    // The argument vector must end with a null pointer.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptors 1 and 2 are opened on /dev/null in the child only; the benchmark keeps its own
    // output.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::perror(argv[0]);
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits for the child after SIGTERM, so its port and memory are released before the next
// measurement starts a new server.
void stop(pid_t pid)
{
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
}

// Parses the "VmRSS:" line of /proc/<pid>/status. atol skips the spaces after the six-character
// prefix and stops before the "kB" unit, so "VmRSS:   5120 kB" gives 5120. Returns 0 when the file
// or the line is missing.
long rssKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    }
    return 0;
}

// Retries up to 100 times, 50 ms apart (about 5 s), because a freshly spawned server may not be
// listening yet. TCP_NODELAY keeps small messages from waiting on Nagle's algorithm.
int connectTo(int port)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0) {
            int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            return fd;
        }
        ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::fprintf(stderr, "cannot connect to port %d\n", port);
    std::exit(1);
}

// Loops over partial sends. MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE.
// EAGAIN is retried at once, because Readers makes these sockets non-blocking.
void sendAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            std::perror("send");
            std::exit(1);
        }
        data += n;
        size -= size_t(n);
    }
}

// The clients' side: many sockets read through one epoll set.
class Readers
{
public:
    // Makes each socket non-blocking and registers it with its index as the epoll data, so an
    // event maps straight to its slot in m_got.
    explicit Readers(const std::vector<int> &fds) : m_fds(fds), m_got(fds.size(), 0)
    {
        m_epoll = ::epoll_create1(0);
        for (size_t i = 0; i < fds.size(); ++i) {
            ::fcntl(fds[i], F_SETFL, ::fcntl(fds[i], F_GETFL) | O_NONBLOCK);
            epoll_event e {};
            e.events = EPOLLIN;
            e.data.u64 = i;
            ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, fds[i], &e);
        }
    }
    // Only the epoll descriptor is closed here; the sockets belong to the caller, which closes
    // them.
    ~Readers() { ::close(m_epoll); }

    // Reads what is there within timeoutMs; returns the bytes read.
    size_t poll(int timeoutMs)
    {
        // At most 512 ready sockets are handled per call; epoll is level-triggered, so any others
        // are reported by the next call.
        epoll_event events[512];
        const int n = ::epoll_wait(m_epoll, events, 512, timeoutMs);
        size_t total = 0;
        for (int i = 0; i < n; ++i) {
            const size_t index = events[i].data.u64;
            // Reads until recv returns 0 or -1, which on a non-blocking socket includes EAGAIN, so
            // the socket is emptied before the next wait.
            for (;;) {
                const ssize_t r = ::recv(m_fds[index], m_scratch, sizeof m_scratch, 0);
                if (r <= 0)
                    break;
                m_got[index] += size_t(r);
                total += size_t(r);
            }
        }
        return total;
    }
    // Reads until nothing arrives for quietMs.
    void drain(int quietMs)
    {
        // Each poll waits up to quietMs, and the loop ends at the first wait that reads nothing.
        // The counts are then zeroed so replies to logins or subscriptions don't count toward the
        // first round.
        while (poll(quietMs) > 0) {
        }
        std::fill(m_got.begin(), m_got.end(), 0);
    }
    // Reads until every socket but `except` has `bytes` more; returns seconds.
    double waitEach(size_t bytes, size_t except)
    {
        // An out-of-range except such as size_t(-1) leaves every socket wanted; with 5 sockets and
        // except 0, wanted is 4. A socket counts once it has at least bytes, so extra traffic does
        // not block completion.
        const auto start = Clock::now();
        size_t complete = 0;
        const size_t wanted = m_fds.size() - (except < m_fds.size() ? 1 : 0);
        while (complete < wanted) {
            // epoll_wait returns as soon as any data arrives, so the 1000 ms only bounds an idle
            // wait and does not limit timing resolution.
            poll(1000);
            complete = 0;
            for (size_t i = 0; i < m_fds.size(); ++i) {
                if (i != except && m_got[i] >= bytes)
                    ++complete;
            }
            // After 60 seconds without every delivery, the run is abandoned with the count
            // reached.
            if (std::chrono::duration<double>(Clock::now() - start).count() > 60) {
                std::fprintf(stderr, "only %zu of %zu deliveries\n", complete, wanted);
                std::exit(1);
            }
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // Counts are reset after each round so the next round measures only its own deliveries.
        std::fill(m_got.begin(), m_got.end(), 0);
        return seconds;
    }
    void resetCounts() { std::fill(m_got.begin(), m_got.end(), 0); }

private:
    // Indexes in m_fds line up with m_got, which holds bytes received per socket since the last
    // reset.
    std::vector<int> m_fds;
    std::vector<size_t> m_got;
    int m_epoll = -1;
    // Received data is only counted, never kept, so one 64 KiB buffer serves every socket.
    char m_scratch[65536];
};

// Takes the upper middle element for even sizes; v must not be empty.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// For example, i = 7 gives "1000000007BNCH".
QByteArray idOf(int i)
{
    return QByteArray::number(1000000000 + i) + "BNCH";
}

// Each measurement takes the median of this many rounds.
constexpr int kRounds = 15;

struct Result {
    double deliveriesPerSecond = 0;
    double kibPerClient = 0;
};

// Spawns the directory server, connects n clients and logs each one in. Memory growth is taken
// from one connected client to all clients logged in. Each round, client 0 announces a status
// change, and the round is timed until every other client has received it.
Result ours(const std::string &program, int n, bool fanOut = true)
{
    const int port = freePort();
    // A large idle timeout keeps silent clients from being dropped during the run.
    const pid_t server = spawn({program, "--listen", "127.0.0.1:" + std::to_string(port), "--idle-timeout", "100000"});
    std::vector<int> fds;
    // The first client connects and 100 ms pass before the baseline, so the baseline already
    // includes one accepted connection.
    fds.push_back(connectTo(port));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const long rssBefore = rssKiB(server);
    for (int i = 1; i < n; ++i)
        fds.push_back(connectTo(port));
    Readers readers(fds);
    for (int i = 0; i < n; ++i) {
        const QByteArray message = directory::login(
            {"user" + QByteArray::number(i), "Name", "Last", "user@example.org", "a comment", "127.0.0.1"}, '1', idOf(i));
        sendAll(fds[i], message.constData(), message.size());
        // Every 200 logins, pending replies are read without waiting, so they don't fill the
        // socket buffers while the rest log in.
        if (i % 200 == 0)
            readers.poll(0);
    }
    readers.drain(500);
    const long rssAfter = rssKiB(server);

    // The single 1.0 is the result when fanOut is false and no round runs: the median is then 1.0.
    // Otherwise round 0 clears it.
    std::vector<double> times{1.0};
    for (int round = 0; round < (fanOut ? kRounds : 0); ++round) {
        if (round == 0)
            times.clear();
        // Alternates '2' and '1' starting with '2', different from the '1' used at login, so each
        // round announces a real change.
        const QByteArray change = directory::statusChange("127.0.0.1", round % 2 ? '1' : '2', idOf(0));
        sendAll(fds[0], change.constData(), change.size());
        // Each other client must receive at least as many bytes as the change message the sender
        // wrote.
        times.push_back(readers.waitEach(size_t(change.size()), 0));
    }
    for (int fd : fds)
        ::close(fd);
    stop(server);
    // Each round delivers n - 1 messages; n = 1000 with a median of 0.02 s gives 999 / 0.02 =
    // 49950 deliveries per second.
    return {(n - 1) / median(times), double(rssAfter - rssBefore) / n};
}

// The same fan-out through a redis-server channel: n subscribers and one separate publisher
// connection. Returns deliveries per second.
double redis(const std::string &program, int n, size_t payloadSize)
{
    const int port = freePort();
    // Persistence is off, and the client limit is raised so that large N can connect.
    const pid_t server = spawn({program, "--port", std::to_string(port), "--bind", "127.0.0.1", "--save", "",
                                "--appendonly", "no", "--maxclients", "19000", "--protected-mode", "no"});
    std::vector<int> fds;
    for (int i = 0; i < n; ++i)
        fds.push_back(connectTo(port));
    // The publisher is not given to Readers, so it stays a blocking socket.
    const int publisher = connectTo(port);
    Readers readers(fds);
    const std::string subscribe = "SUBSCRIBE ch\r\n";
    for (int i = 0; i < n; ++i) {
        sendAll(fds[i], subscribe.data(), subscribe.size());
        if (i % 200 == 0)
            readers.poll(0);
    }
    readers.drain(500);

    const std::string payload(payloadSize, 'p');
    // The command is a three-element array of bulk strings; with a payload of 40 the last header
    // is "$40\r\n".
    const std::string publish = "*3\r\n$7\r\nPUBLISH\r\n$2\r\nch\r\n$" + std::to_string(payloadSize) + "\r\n" + payload + "\r\n";
    // Each subscriber receives the array "message", channel, payload. With a payload of 40, the
    // header is 4+4+9+4+4+5 = 30 bytes, and delivered is 30 + 40 + 2 = 72.
    const size_t delivered = std::string("*3\r\n$7\r\nmessage\r\n$2\r\nch\r\n$" + std::to_string(payloadSize) + "\r\n").size()
        + payloadSize + 2;
    std::vector<double> times;
    char reply[256];
    for (int round = 0; round < kRounds; ++round) {
        sendAll(publisher, publish.data(), publish.size());
        // size_t(-1) matches no index, so all n subscribers must receive the message.
        times.push_back(readers.waitEach(delivered, size_t(-1)));
        // Blocks until the publisher's integer reply arrives, so replies don't pile up across
        // rounds.
        [[maybe_unused]] const ssize_t r = ::recv(publisher, reply, sizeof reply, 0);  // ":N\r\n"
    }
    for (int fd : fds)
        ::close(fd);
    ::close(publisher);
    stop(server);
    return n / median(times);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <kestrel-directory> [redis-server|-] [N ...]\n", argv[0]);
        return 2;
    }
    // Ignoring SIGPIPE keeps a peer that closes its end from killing the benchmark.
    std::signal(SIGPIPE, SIG_IGN);
    const std::string program = argv[1];
    // Memory mode needs N as the third argument. It runs the directory server without fan-out
    // rounds and reports only the memory figure.
    if (argc > 3 && std::string(argv[2]) == "--memory") {
        const int n = std::atoi(argv[3]);
        const Result r = ours(program, n, false);
        std::printf("N %d: server RSS growth %.2f KiB per idle logged-in client\n", n, r.kibPerClient);
        return 0;
    }
    // With "-" or no second argument, the redis column stays 0 and the ratio is printed as 0.
    const std::string redisProgram = argc > 2 && std::string(argv[2]) != "-" ? argv[2] : "";
    std::vector<int> sizes;
    // Client counts start at the third argument, since the second names the redis program.
    for (int i = 3; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {100, 1000, 5000};

    // Each PUBLISH carries as many bytes as a status-change announcement, so both servers deliver
    // the same size per client.
    const size_t payload = size_t(directory::statusChange("127.0.0.1", '2', idOf(0)).size());
    std::printf("%8s %18s %18s %8s %16s\n", "N", "ours deliveries/s", "redis deliveries/s", "ratio", "server KiB/client");
    for (int n : sizes) {
        const Result r = ours(program, n);
        const double theirs = redisProgram.empty() ? 0 : redis(redisProgram, n, payload);
        std::printf("%8d %18.0f %18.0f %8.2f %16.1f\n", n, r.deliveriesPerSecond, theirs,
                    theirs > 0 ? r.deliveriesPerSecond / theirs : 0.0, r.kibPerClient);
        std::fflush(stdout);
    }
    return 0;
}
