// Directory announcements measured and split per second, against a plain
// scan of the same bytes, in one run.
#include "directoryprotocol.h"

#include <QElapsedTimer>

#include <cstdio>

using namespace directory;

int main()
{
    // A realistic mix: logins with full profiles, status changes and logoffs.
    QByteArray stream;
    // messages counts the announcements generated, to check the count split later.
    int messages = 0;
    // Generation stops at the first message that takes the stream to 64 MiB or more. i % 4 makes
    // half logins, a quarter status changes and a quarter logoffs.
    for (int i = 0; stream.size() < 64 * 1024 * 1024; ++i) {
        const QByteArray id = QByteArray::number(1000000000 + i) + "ABCD";
        // For example, i = 452 gives 10.0.202.52.
        const QByteArray address = "10.0." + QByteArray::number(i % 250) + "." + QByteArray::number(i % 200);
        switch (i % 4) {
        case 0:
        case 1:
            stream += login({"nick" + QByteArray::number(i), "A first name", "A last name", "someone@example.org",
                             "A comment of moderate length", address}, '1', id);
            break;
        case 2: stream += statusChange(address, '2', id); break;
        case 3: stream += logoff(address, '3', id); break;
        }
        ++messages;
    }

    const int rounds = 5;
    // Each figure keeps the fastest of the rounds.
    double splitBest = 1e9;
    double scanBest = 1e9;
    qint64 checksum = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        StreamBuffer buffer;
        // Arrivals of 64 KiB, as a socket delivers them.
        int taken = 0;
        // The last slice is shorter when the stream size is not a multiple of 65536.
        for (qsizetype at = 0; at < stream.size(); at += 65536) {
            buffer.append(QByteArrayView(stream).sliced(at, std::min<qsizetype>(65536, stream.size() - at)));
            // Takes every complete announcement now buffered; anything short of complete waits for
            // the next slice.
            for (;;) {
                const Measure m = measureAnnouncement(buffer.pending(), 4096);
                if (m.result != Measure::Complete)
                    break;
                const auto message = split(buffer.pending().first(m.length));
                // Adding each status to the printed checksum keeps the split results in use.
                checksum += message->status;
                buffer.consume(m.length);
                ++taken;
            }
        }
        splitBest = std::min(splitBest, timer.nsecsElapsed() / 1e9);
        // The count check confirms that every generated announcement was found across the slice
        // boundaries.
        if (taken != messages) {
            std::fprintf(stderr, "split %d of %d messages\n", taken, messages);
            return 1;
        }

        timer.restart();
        qint64 sum = 0;
        // The baseline touches every byte once, which is the least any parser must do.
        for (char c : stream)
            sum += static_cast<unsigned char>(c);
        checksum += sum & 1;
        scanBest = std::min(scanBest, timer.nsecsElapsed() / 1e9);
    }

    const double mb = stream.size() / 1e6;
    std::printf("stream: %.1f MB, %d announcements (checksum %lld)\n", mb, messages, static_cast<long long>(checksum));
    std::printf("measure+split: %.0f announcements/s, %.0f MB/s\n", messages / splitBest, mb / splitBest);
    std::printf("plain byte scan: %.0f MB/s\n", mb / scanBest);
    std::printf("ratio split time / scan time: %.1f\n", splitBest / scanBest);
    return 0;
}
