#pragma once

#include <QString>
#include <QStringList>

// Starts a program by its file, detached from this one.
class ProgramStarter
{
public:
    enum class WindowState { Normal, Minimized };

    virtual ~ProgramStarter() = default;
    // Returns false when the program could not be started.
    virtual bool start(const QString &program, const QStringList &arguments,
                       const QString &workingFolder, WindowState state) = 0;
};

class QtProgramStarter : public ProgramStarter
{
public:
    bool start(const QString &program, const QStringList &arguments,
               const QString &workingFolder, WindowState state) override;
};
