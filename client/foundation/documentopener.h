#pragma once

#include <QString>

// Hands a document, a link or a program to the desktop, which opens it with
// its usual handler; the call returns at once.
class DocumentOpener
{
public:
    // How the window of what is opened should appear; 1 normal, 3 maximized.
    enum ShowCode { Normal = 1, Maximized = 3 };

    virtual ~DocumentOpener() = default;
    // workingFolder may be empty; it matters for a program that is started.
    virtual void open(const QString &target, int showCode, const QString &workingFolder) = 0;
};

// Links and documents go to the desktop's handler; a target that is an
// executable program file is started in the working folder.
class QtDocumentOpener : public DocumentOpener
{
public:
    void open(const QString &target, int showCode, const QString &workingFolder) override;
};
