#pragma once

#include "profile.h"

#include <QTabWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The System Menu page (SSTab1) with its tabs "Setup", "My Info" and "Login".
class SystemMenuPage : public QTabWidget
{
    Q_OBJECT

public:
    enum Tab { SetupTab = 0, MyInfoTab = 1, LoginTab = 2 };

    explicit SystemMenuPage(QWidget *parent = nullptr);

    // "My Info": Text1..Text5, the ID-CODE display Label10, Command2.
    Profile profile() const;
    void setProfile(const Profile &profile);
    QLineEdit *profileBox(int index) const { return m_profileBoxes[index]; }  // 0 Nickname .. 4 Comment
    QLabel *idCodeDisplay() const { return m_idCode; }
    QString idCode() const;
    void setIdCode(const QString &idCode);
    QPushButton *registerButton() const { return m_register; }
    // Locked: disabled with the button-face background; else enabled and white.
    void setProfileLocked(bool locked);
    bool profileLocked() const;

    // "Setup": Text6..Text9. The messages use CR LF line breaks, as peers receive them.
    QLineEdit *serverBox() const { return m_server; }
    QLineEdit *portBox() const { return m_port; }
    QString dndMessage() const;
    void setDndMessage(const QString &text);
    QString awayMessage() const;
    void setAwayMessage(const QString &text);
    QPlainTextEdit *dndBox() const { return m_dnd; }
    QPlainTextEdit *awayBox() const { return m_away; }

    // "Login": Combo2, Command3, Check2, Command1 and the server-state picture Image1.
    QComboBox *userChooser() const { return m_chooser; }
    QPushButton *addUserButton() const { return m_addUser; }
    QCheckBox *autoLoginBox() const { return m_autoLogin; }
    QPushButton *loginButton() const { return m_login; }
    QLabel *serverStatePicture() const { return m_serverState; }

signals:
    // The user left `left` for `entered`.
    void tabLeft(int left, int entered);

private:
    QWidget *buildSetupTab();
    QWidget *buildMyInfoTab();
    QWidget *buildLoginTab();

    QLineEdit *m_profileBoxes[5] = {};
    QLabel *m_idCode = nullptr;
    QPushButton *m_register = nullptr;
    QLineEdit *m_server = nullptr;
    QLineEdit *m_port = nullptr;
    QPlainTextEdit *m_dnd = nullptr;
    QPlainTextEdit *m_away = nullptr;
    QComboBox *m_chooser = nullptr;
    QPushButton *m_addUser = nullptr;
    QCheckBox *m_autoLogin = nullptr;
    QPushButton *m_login = nullptr;
    QLabel *m_serverState = nullptr;
    int m_current = LoginTab;
};

// Line breaks as the messages keep them (CR LF) and as a text box shows them (LF).
QString toBoxLines(const QString &text);
QString fromBoxLines(const QString &text);
