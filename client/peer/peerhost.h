#pragma once

#include <QString>

// What the two sides of peer connections need from the rest of the
// client: the own status and texts, the logs, sounds, the flasher and the
// Addition Request dialog.
class PeerHost
{
public:
    virtual ~PeerHost() = default;

    virtual int ownStatus() const = 0;  // 1 Available, 2 Away, 3 DND
    virtual QString ownIdCode() const = 0;
    virtual QString awayMessage() const = 0;
    virtual QString dndMessage() const = 0;
    virtual bool personalMode() const = 0;

    // One record of the conversation log: sender, recipient, text.
    virtual void logConversation(const QString &from, const QString &to, const QString &text) = 0;
    // A key of the peer's section of the contact file ("Last", "Lastin").
    virtual void writeContact(const QString &peer, const QString &key, const QString &value) = 0;
    virtual QString readContact(const QString &peer, const QString &key) = 0;

    virtual void playMessageSound() = 0;
    virtual void playRequestSound() = 0;
    virtual void startFlasher() = 0;
    // A request is complete; the Addition Request dialog shows the table.
    virtual void showAdditionRequest() = 0;
};
