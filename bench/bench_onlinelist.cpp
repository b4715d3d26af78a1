// Applying "a user is online" announcements to the two views of the online
// list, time per announcement at 1 000, 10 000 and 50 000 users, unsorted and
// sorted by nickname; headless. The cost must not grow with the list.
#include "contactlist.h"
#include "onlinelist.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QRandomGenerator>
#include <QTreeView>

#include <cstdio>

namespace {

struct Figures {
    double perAnnouncementUs;
};

// Builds an online list over two tree views, a picture label, 50 personal-list entries and an
// empty block list. Applies one "online" announcement per user and returns the mean microseconds
// per announcement.
double run(int users, bool sorted, bool shown)
{
    QWidget window;
    window.resize(400, 300);
    QTreeView online(&window);
    QTreeView personal(&window);
    online.resize(380, 200);
    personal.resize(380, 200);
    QLabel picture(&window);
    ContactList personalList;
    ContactList blockList;
    // A few list members, as a real user has.
    for (int i = 0; i < 50; ++i)
        personalList.appendEntry(ContactEntry{QString::number(1000000000 + i * 7) + "ABCD", {}, {}, {}, {}, {}});
    OnlineList list({&online, &personal}, &picture, personalList, blockList);
    // Takes the list through the off, connecting and on states before arrivals start.
    list.showOffline();
    list.showConnecting();
    list.showOn();
    list.arrivalStarted();
    if (shown)
        window.show();
    if (sorted)
        list.sortBy(OnlineListModel::Nickname);

    // A fixed seed gives every run the same nicknames. Random nicknames make sorted insertion land
    // at scattered positions rather than always at the end.
    QRandomGenerator random(42);
    std::vector<Announcement> announcements(users);
    for (int i = 0; i < users; ++i) {
        Announcement &a = announcements[i];
        a.code = '1';
        a.idCode = QString::number(1000000000 + i) + "ABCD";
        a.status = 1 + i % 3;
        // For example, user 1000 gets address 10.0.4.0.
        a.address = QStringLiteral("10.0.%1.%2").arg(i / 250 % 250).arg(i % 250);
        a.profile = Profile{QStringLiteral("user%1").arg(random.bounded(1000000)), "First", "Last", "user@example.org",
                            "comment"};
    }
    // Only applying, plus event processing when shown, is timed; building the views and
    // announcements is not.
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < users; ++i) {
        list.apply(announcements[i]);
        if (shown && i % 100 == 99)
            QApplication::processEvents();  // an arrival every 100 announcements, painted
    }
    if (shown)
        QApplication::processEvents();
    // Nanoseconds are turned into microseconds and divided by the number of announcements.
    return timer.nsecsElapsed() / 1e3 / users;
}

} // namespace

int main(int argc, char *argv[])
{
    // Runs headless on the offscreen platform unless a platform is already chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int sizes[] = {1000, 10000, 50000};
    std::printf("%8s %14s %14s %22s\n", "users", "unsorted us", "sorted us", "sorted, shown us");
    double first[3] = {};
    double last[3] = {};
    for (int users : sizes) {
        const double unsorted = run(users, false, false);
        const double sorted = run(users, true, false);
        const double shown = run(users, true, true);
        std::printf("%8d %14.2f %14.2f %22.2f\n", users, unsorted, sorted, shown);
        if (users == sizes[0]) {
            first[0] = unsorted; first[1] = sorted; first[2] = shown;
        }
        // last is overwritten by every size, so it ends with the 50 000 row, and first keeps the 1
        // 000 row.
        last[0] = unsorted; last[1] = sorted; last[2] = shown;
    }
    std::printf("50 000 / 1 000: unsorted %.2fx, sorted %.2fx, sorted and shown %.2fx\n",
                last[0] / first[0], last[1] / first[1], last[2] / first[2]);
    return 0;
}
