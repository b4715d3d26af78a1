#pragma once

#include <QMetaType>
#include <QString>

// The five registration fields, always in this order.
struct Profile {
    QString nick;     // up to 20 characters
    QString name;     // up to 99 characters each from here on
    QString last;
    QString email;
    QString comment;

    bool operator==(const Profile &) const = default;
};

Q_DECLARE_METATYPE(Profile)

inline constexpr int kNickLength = 20;
inline constexpr int kFieldLength = 99;
inline constexpr int kIdCodeLength = 14;
