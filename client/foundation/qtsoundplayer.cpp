/*
 * Plays named sound files from one folder, with one QSoundEffect per file name kept in a hash;
 * play opens on demand, and close schedules the effect's deletion.
 */
#include "soundplayer.h"

#include <QHash>
#include <QSoundEffect>
#include <QUrl>

QtSoundPlayer::QtSoundPlayer(const QString &folder, QObject *parent)
    : SoundPlayer(parent)
    , m_folder(folder)
{
}

QtSoundPlayer::~QtSoundPlayer()
{
    qDeleteAll(m_devices);
}

void QtSoundPlayer::open(const QString &file)
{
    if (m_devices.contains(file))
        return;
    auto *effect = new QSoundEffect;
    effect->setSource(QUrl::fromLocalFile(m_folder + u'/' + file));
    // The lambda fires on every change to not playing, including the stop in play, and reports
    // which file stopped.
    connect(effect, &QSoundEffect::playingChanged, this, [this, effect, file] {
        if (!effect->isPlaying())
            emit finished(file);
    });
    m_devices.insert(file, effect);
}

void QtSoundPlayer::play(const QString &file)
{
    open(file);
    QSoundEffect *effect = m_devices.value(file);
    // Stopping first makes a sound that is already playing restart from its beginning.
    effect->stop();
    effect->play();
}

void QtSoundPlayer::close(const QString &file)
{
    if (QSoundEffect *effect = m_devices.take(file))
        effect->deleteLater();
}
