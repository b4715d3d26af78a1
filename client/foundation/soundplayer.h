#pragma once

#include <QHash>
#include <QObject>
#include <QString>

// Wave files played by name from the program's folder, one device per file:
// open, rewind and play, close. A file that is missing or cannot be played
// plays nothing.
class SoundPlayer : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void open(const QString &file) = 0;
    // Rewinds the file's device to its start and plays it, opening it first if needed.
    virtual void play(const QString &file) = 0;
    virtual void close(const QString &file) = 0;

signals:
    // A file came to its end.
    void finished(const QString &file);
};

class QSoundEffect;

class QtSoundPlayer : public SoundPlayer
{
    Q_OBJECT

public:
    explicit QtSoundPlayer(const QString &folder, QObject *parent = nullptr);
    ~QtSoundPlayer() override;

    void open(const QString &file) override;
    void play(const QString &file) override;
    void close(const QString &file) override;

private:
    QString m_folder;
    QHash<QString, QSoundEffect *> m_devices;
};
