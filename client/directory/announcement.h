#pragma once

#include "profile.h"

#include <QString>

// One announcement of the directory server, decoded.
struct Announcement {
    char code = 0;       // '1' online, '2' status change, '3' offline
    Profile profile;     // for '1' only
    QString address;     // the IP address the server announced
    int status = 0;      // 1 Available, 2 Away, 3 DND
    QString idCode;
};

// What the session hands the announcements to: the online list.
class AnnouncementSink
{
public:
    virtual ~AnnouncementSink() = default;
    // An arrival came from the server, before any announcement of it is applied.
    virtual void arrivalStarted() = 0;
    // Returns false when the announcement cannot be applied (a user who is
    // not on the list); the session then ends as if the server had closed.
    virtual bool apply(const Announcement &announcement) = 0;
};
