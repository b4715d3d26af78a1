#pragma once

#include <QObject>
#include <QString>

class SoundPlayer;

// The program's sounds: the six extras (sound codes 1 to 6, closed again
// when they have played), the doorbell of a message with a URL (code 7), and
// the message and request sounds, open for the whole run.
class Sounds : public QObject
{
    Q_OBJECT

public:
    explicit Sounds(SoundPlayer &player, QObject *parent = nullptr);

    // The file of a sound code, or empty for 0, codes above 7 and non-numbers.
    static QString file(int code);

    // playsound: code 0, above 7 or not a number plays nothing.
    void play(const QString &code);
    void play(int code) { play(QString::number(code)); }
    void playMessageSound();  // "Blip.wav"
    void playRequestSound();  // "HVY_VOLT.wav"

private:
    SoundPlayer &m_player;
};
