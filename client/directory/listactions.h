#pragma once

#include <QString>

// The Personal and Block List procedures that the search and the online list
// hand users to; the contacts side carries them out.
class ListActions
{
public:
    enum List { PersonalList = 0, BlockList = 1 };
    // Sources of sendRequest.
    enum Source { FromOnlineView = 1, FromPersonalView = 2, FromPersonalList = 3, FromSearchResults = 4 };

    virtual ~ListActions() = default;
    virtual void addToList(int list, const QString &idCode, const QString &nick, const QString &name,
                           const QString &last, const QString &email, const QString &comment) = 0;
    virtual void sendRequest(int source) = 0;
};
