#pragma once

#include <QObject>
#include <QString>

class ConfigFolder;
class IniStore;
class Prompter;
class RandomSource;
class RecordStore;
class SystemMenuPage;

// Registration of users and updates of the current profile on the "My Info"
// tab, "Add User" on the "Login" tab, and the completeness check of "Setup".
class Registration : public QObject
{
    Q_OBJECT

public:
    Registration(SystemMenuPage &page, const ConfigFolder &folder, IniStore &ini,
                 RecordStore &records, Prompter &prompter, RandomSource &random,
                 QObject *parent = nullptr);

    // Command2: "Update" unlocks the profile; "Register" validates and saves.
    void pressRegister();
    // Command3: empties the tab for a further user.
    void addUser();
    // Locks the five boxes and captions Command2 "Update".
    void regformat();
    // Called when SSTab1 left tab `left`; returns false when it sent the user back.
    bool checkSetupLeft(int left);

signals:
    // A new user was registered and is counted in startup.ini.
    void userRegistered(const QString &idCode);

private:
    bool registerNewUser(const QString &idCode);
    void fail(const QString &text);

    SystemMenuPage &m_page;
    const ConfigFolder &m_folder;
    IniStore &m_ini;
    RecordStore &m_records;
    Prompter &m_prompter;
    RandomSource &m_random;
};
