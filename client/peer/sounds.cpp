/*
 * Plays the program's sounds through SoundPlayer by file name. The message and request sounds are
 * opened once, here. Each extras sound is opened at every play and closed when the player reports
 * it finished. The doorbell (code 7) is not in that close loop, so it stays open.
 */
#include "sounds.h"

#include "soundplayer.h"

namespace {
const QString kMessageSound = QStringLiteral("Blip.wav");
const QString kRequestSound = QStringLiteral("HVY_VOLT.wav");
}

Sounds::Sounds(SoundPlayer &player, QObject *parent)
    : QObject(parent)
    , m_player(player)
{
    m_player.open(kMessageSound);
    m_player.open(kRequestSound);
    // Only the six extras files are closed; the doorbell and the two lasting sounds stay open.
    connect(&m_player, &SoundPlayer::finished, this, [this](const QString &played) {
        for (int code = 1; code <= 6; ++code) {
            if (played == file(code))
                m_player.close(played);
        }
    });
}

QString Sounds::file(int code)
{
    static const char *const files[] = {"clapping.wav", "huh.wav", "kewl.wav", "doh.wav",
                                        "woo-hoo.wav", "kiss.wav", "doorbell.wav"};
    // Codes outside 1 to 7, 0 included, give an empty name.
    return code >= 1 && code <= 7 ? QLatin1String(files[code - 1]) : QString();
}

void Sounds::play(const QString &code)
{
    bool ok = false;
    const int number = code.toInt(&ok);
    // A code that is not a number, such as "7a", fails toInt and plays nothing.
    const QString name = ok ? file(number) : QString();
    if (name.isEmpty())
        return;
    m_player.open(name);
    m_player.play(name);
}

void Sounds::playMessageSound()
{
    m_player.play(kMessageSound);
}

void Sounds::playRequestSound()
{
    m_player.play(kRequestSound);
}
