/*
 * Each fake stands in for one platform interface. Tests set its public fields before a call
 * (answers, succeed, route, accept, draws) and read them afterwards (shown, calls, asked, applied,
 * seeds, refreshes). Recording fakes append one entry per call in the order of the calls, so a
 * test can compare whole call lists. None of them opens a document, starts a program or plays a
 * sound.
 */
#pragma once

#include "documentopener.h"
#include "programstarter.h"
#include "prompter.h"
#include "randomsource.h"
#include "routeprobe.h"
#include "trayicon.h"

#include <QList>
#include <QQueue>

// Answers boxes from a queue (OK, Yes or the first button when it is empty)
// and records every box shown.
class FakePrompter : public Prompter
{
public:
    Answer show(const Box &box) override;

    QQueue<Answer> answers;
    // Boxes are recorded even when the answer comes from the queue.
    QList<Box> shown;
};

class RecordingOpener : public DocumentOpener
{
public:
    struct Call { QString target; int showCode; QString workingFolder; };
    void open(const QString &target, int showCode, const QString &workingFolder) override
    {
        calls.append({target, showCode, workingFolder});
    }
    QList<Call> calls;
};

class RecordingStarter : public ProgramStarter
{
public:
    struct Call { QString program; QStringList arguments; QString workingFolder; WindowState state; };
    bool start(const QString &program, const QStringList &arguments, const QString &workingFolder,
               WindowState state) override
    {
        calls.append({program, arguments, workingFolder, state});
        // The call is recorded whether or not succeed makes it report failure.
        return succeed;
    }
    QList<Call> calls;
    bool succeed = true;
};

class FakeTray : public TrayIcon
{
    Q_OBJECT

public:
    explicit FakeTray(bool available = true) : m_available(available) {}
    bool isAvailable() const override { return m_available; }
    // create makes the picture both shown and pending, so a later setPicture changes shown only
    // once refresh runs.
    void create(const QIcon &picture, const QString &toolTip) override
    {
        created = true;
        shown = picture;
        pending = picture;
        this->toolTip = toolTip;
    }
    void setPicture(const QIcon &picture) override { pending = picture; }
    // refreshes counts refresh calls, so a test can tell a picture change that was never made
    // visible.
    void refresh() override { shown = pending; ++refreshes; }
    // Only created is cleared; both pictures stay.
    void remove() override { created = false; }

    bool created = false;
    QString toolTip;
    QIcon pending;
    QIcon shown;
    int refreshes = 0;

private:
    bool m_available;
};

// Draws the given numbers in turn; records how often it was seeded.
class FixedRandom : public RandomSource
{
public:
    // By default, six draws of 0.5.
    explicit FixedRandom(QList<double> draws = {0.5, 0.5, 0.5, 0.5, 0.5, 0.5}) : draws(std::move(draws)) {}
    // Reseeding counts the seed and also restarts the draws from the first.
    void seedFromClock() override { ++seeds; next_ = 0; }
    // Cycles through draws: with {0.1, 0.2} it returns 0.1, 0.2, 0.1 and so on.
    double next() override { return draws.at(next_++ % draws.size()); }

    QList<double> draws;
    int seeds = 0;

private:
    qsizetype next_ = 0;
};

// Answers route questions as told and records the hosts asked about.
class FakeRouteProbe : public RouteProbe
{
public:
    bool hasRoute(const QString &host) override
    {
        asked.append(host);
        return route;
    }
    bool route = true;
    QStringList asked;
};

#include "announcement.h"

// Keeps what the session hands to the online list; refuses when told to.
class RecordingSink : public AnnouncementSink
{
public:
    void arrivalStarted() override { ++arrivals; }
    bool apply(const Announcement &announcement) override
    {
        applied.append(announcement);
        // Every announcement is recorded, even when accept makes apply refuse it.
        return accept;
    }
    int arrivals = 0;
    QList<Announcement> applied;
    bool accept = true;
};

#include "listactions.h"
#include "onlinelist.h"

// Records what the online list and the search hand on.
class RecordingActions : public OnlineListActions, public ListActions
{
public:
    void showMessage(const QString &idCode, int mode) override
    {
        // Each call becomes one line, e.g. "showmessage <idCode> <mode>". onShowMessage, when set,
        // lets a test act at the moment of the call.
        calls << QStringLiteral("showmessage %1 %2").arg(idCode).arg(mode);
        if (onShowMessage)
            onShowMessage(idCode);
    }
    void openSendSlot(const QString &idCode, const QString &nick, const QString &name, const QString &last,
                      const QString &email, const QString &comment, const QString &address) override
    {
        // The arguments follow the call name, joined with '|'.
        calls << QStringList{"opensendslot", idCode, nick, name, last, email, comment, address}.join(u'|');
    }
    void addToList(int list, const QString &idCode, const QString &nick, const QString &name, const QString &last,
                   const QString &email, const QString &comment) override
    {
        calls << QStringList{QStringLiteral("addtolist %1").arg(list), idCode, nick, name, last, email, comment}.join(u'|');
    }
    void sendRequest(int source) override { calls << QStringLiteral("sendrequest %1").arg(source); }

    QStringList calls;
    std::function<void(const QString &)> onShowMessage;
};

#include "soundplayer.h"

// Records what the program asks of each sound device.
class RecordingSoundPlayer : public SoundPlayer
{
    Q_OBJECT

public:
    // Each call becomes "open ", "play " or "close " followed by the file.
    void open(const QString &file) override { calls << "open " + file; }
    void play(const QString &file) override { calls << "play " + file; }
    void close(const QString &file) override { calls << "close " + file; }
    QStringList calls;
};
