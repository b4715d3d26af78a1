#pragma once

#include "profile.h"

#include <QString>

class RandomSource;

namespace idcode {

// Makes a new ID-CODE: five base digits from 11111 to 99998, five check
// digits (one per profile field, from its first character, the matching base
// digit and a random addend), then the first four characters of the E-Mail
// upper-cased. Seeds the source anew from the clock first. The profile must
// pass registrationComplete().
QString make(const Profile &profile, RandomSource &random);

// Every field filled and an E-Mail of at least four characters.
bool registrationComplete(const Profile &profile);

// Characters among the first four of the E-Mail that cannot stand in a file
// name, which the ID-CODE becomes; empty when there are none.
QString unusableFileNameCharacters(const QString &email);

// Ten digits followed by at least four more characters: what a typed ID-CODE
// must look like.
bool looksValid(const QString &text);

} // namespace idcode
