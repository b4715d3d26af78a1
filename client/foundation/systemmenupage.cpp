/*
 * Builds the System Menu tab widget with its Setup, My Info and Login tabs, and gives access to
 * their widgets and values. The constructor builds the three tabs, opens on Login and tracks the
 * current tab, so each currentChanged is sent on as tabLeft with both the tab left and the tab
 * entered. Profile values map to the five boxes by index, from 0 for Nickname to 4 for Comment,
 * and the lock state is read back from the first box. The status messages are kept with CR LF
 * breaks and are converted to and from the LF breaks a text box shows on each set and get.
 */
#include "systemmenupage.h"

#include "images.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The design-time texts of the Status Setup, shown until a user's own are loaded.
const QString kDesignDnd = QStringLiteral("I am currently busy.  Please  \r\nDo not disturb me.\r\n");
const QString kDesignAway = QStringLiteral("I am currently away from my \r\ncomputer.  Please contact me \r\nlater.\r\n");

// A caption with a status icon in front of it.
QWidget *iconCaption(int imageEntry, const QString &text, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    auto *icon = new QLabel(box);
    icon->setPixmap(images::imageList1(imageEntry).pixmap(16, 16));
    auto *label = new QLabel(text, box);
    row->addWidget(icon);
    row->addWidget(label);
    // The stretch keeps the icon and its caption together at the left edge.
    row->addStretch();
    return box;
}

} // namespace

QString toBoxLines(const QString &text)
{
    QString out = text;
    // CR LF is replaced first so that it becomes one LF, and a lone CR is replaced after it; for
    // example, "a\r\nb\rc" becomes "a\nb\nc".
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(u'\r', u'\n');
    return out;
}

QString fromBoxLines(const QString &text)
{
    QString out = text;
    // Each LF becomes CR LF, so "a\r\nb" survives a round trip through a box, while a lone CR
    // comes back as CR LF.
    out.replace(u'\n', QLatin1String("\r\n"));
    return out;
}

SystemMenuPage::SystemMenuPage(QWidget *parent)
    : QTabWidget(parent)
{
    setObjectName(QStringLiteral("SSTab1"));
    addTab(buildSetupTab(), QStringLiteral("Setup"));
    addTab(buildMyInfoTab(), QStringLiteral("My Info"));
    addTab(buildLoginTab(), QStringLiteral("Login"));
    // setCurrentIndex runs before the connect, so this first choice emits no tabLeft, and
    // m_current is set by hand to match it.
    setCurrentIndex(LoginTab);
    m_current = LoginTab;
    connect(this, &QTabWidget::currentChanged, this, [this](int entered) {
        // currentChanged gives only the new index, so the previous index is taken from m_current
        // before it is overwritten.
        const int left = m_current;
        m_current = entered;
        emit tabLeft(left, entered);
    });
}

QWidget *SystemMenuPage::buildSetupTab()
{
    auto *tab = new QWidget;
    auto *row = new QHBoxLayout(tab);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(4);

    auto *connection = new QGroupBox(QStringLiteral("Connection Setup"), tab);
    auto *c = new QVBoxLayout(connection);
    c->setContentsMargins(5, 4, 5, 4);
    c->setSpacing(2);
    m_server = new QLineEdit(connection);
    m_server->setObjectName(QStringLiteral("Text6"));
    m_port = new QLineEdit(connection);
    m_port->setObjectName(QStringLiteral("Text7"));
    c->addWidget(new QLabel(QStringLiteral("Server Address:"), connection));
    c->addWidget(m_server);
    c->addWidget(new QLabel(QStringLiteral("Server port:"), connection));
    c->addWidget(m_port);
    c->addStretch();
    // The stretch factors 4 and 6 split the row's width between Connection Setup and Status Setup
    // in the ratio 4:6.
    row->addWidget(connection, 4);

    auto *status = new QGroupBox(QStringLiteral("Status Setup"), tab);
    auto *s = new QGridLayout(status);
    s->setContentsMargins(5, 4, 5, 4);
    s->setHorizontalSpacing(4);
    s->setVerticalSpacing(2);
    m_dnd = new QPlainTextEdit(status);
    m_dnd->setObjectName(QStringLiteral("Text8"));
    m_away = new QPlainTextEdit(status);
    m_away->setObjectName(QStringLiteral("Text9"));
    s->addWidget(iconCaption(3, QStringLiteral("DND Message:"), status), 0, 0);
    s->addWidget(m_dnd, 1, 0);
    s->addWidget(iconCaption(2, QStringLiteral("Away Message:"), status), 2, 0);
    s->addWidget(m_away, 3, 0);
    row->addWidget(status, 6);

    // Going through the setters turns the design texts' CR LF breaks into the LF breaks that the
    // boxes show.
    setDndMessage(kDesignDnd);
    setAwayMessage(kDesignAway);
    return tab;
}

QWidget *SystemMenuPage::buildMyInfoTab()
{
    auto *tab = new QWidget;
    auto *outer = new QVBoxLayout(tab);
    outer->setContentsMargins(4, 4, 4, 4);
    auto *frame = new QGroupBox(QStringLiteral("Register User Information"), tab);
    outer->addWidget(frame);
    auto *grid = new QGridLayout(frame);
    grid->setContentsMargins(5, 4, 5, 4);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(3);

    // The index order of the boxes (0 Nickname, 1 Name, 2 Last Name, 3 E-Mail, 4 Comment) is the
    // order that profile() and setProfile use; the object names run from Text1 to Text5.
    const char *labels[5] = {"Nickname:", "Name:", "Last Name:", "E-Mail:", "Comment:"};
    for (int i = 0; i < 5; ++i) {
        auto *box = new QLineEdit(frame);
        box->setObjectName(QStringLiteral("Text%1").arg(i + 1));
        // Only the nickname box takes kNickLength; the other four take kFieldLength.
        box->setMaxLength(i == 0 ? kNickLength : kFieldLength);
        m_profileBoxes[i] = box;
        // Nickname, Name, Last Name on the left; E-Mail and Comment on the right.
        const int gridRow = i < 3 ? i : i - 3;
        // Example: i = 3 (E-Mail) goes to row 0 with its label in column 2 and its box in column
        // 3; i = 1 goes to row 1 in columns 0 and 1.
        const int gridColumn = i < 3 ? 0 : 2;
        grid->addWidget(new QLabel(QLatin1String(labels[i]), frame), gridRow, gridColumn);
        grid->addWidget(box, gridRow, gridColumn + 1);
    }
    // Row 2 on the right is free below E-Mail and Comment, so the ID-CODE takes it, and Register
    // goes under it in row 3.
    grid->addWidget(new QLabel(QStringLiteral("ID-CODE:"), frame), 2, 2);
    m_idCode = new QLabel(frame);
    m_idCode->setObjectName(QStringLiteral("Label10"));
    m_idCode->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The code can be selected and copied with the mouse, but not edited.
    m_idCode->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_idCode->setToolTip(QStringLiteral("This CODE is used to identify you while using the Service."));
    grid->addWidget(m_idCode, 2, 3);

    m_register = new QPushButton(QStringLiteral("Register"), frame);
    m_register->setObjectName(QStringLiteral("Command2"));
    QFont bold = m_register->font();
    bold.setBold(true);
    m_register->setFont(bold);
    grid->addWidget(m_register, 3, 3);
    // Only the box columns 1 and 3 stretch; the label columns keep their natural width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return tab;
}

QWidget *SystemMenuPage::buildLoginTab()
{
    auto *tab = new QWidget;
    auto *outer = new QVBoxLayout(tab);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->setSpacing(2);
    auto *frame = new QGroupBox(QStringLiteral("Connection to Service"), tab);
    outer->addWidget(frame);
    auto *grid = new QGridLayout(frame);
    grid->setContentsMargins(5, 4, 5, 4);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(3);

    m_chooser = new QComboBox(frame);
    m_chooser->setObjectName(QStringLiteral("Combo2"));
    m_addUser = new QPushButton(QStringLiteral("Add User"), frame);
    m_addUser->setObjectName(QStringLiteral("Command3"));
    m_autoLogin = new QCheckBox(QStringLiteral("Auto Login"), frame);
    m_autoLogin->setObjectName(QStringLiteral("Check2"));
    m_login = new QPushButton(QStringLiteral("Login"), frame);
    m_login->setObjectName(QStringLiteral("Command1"));

    grid->addWidget(new QLabel(QStringLiteral("Current User:"), frame), 0, 0);
    grid->addWidget(m_chooser, 0, 1);
    grid->addWidget(m_addUser, 0, 2);
    grid->addWidget(m_autoLogin, 1, 1);
    grid->addWidget(m_login, 1, 2);
    // The hint spans all three columns of row 2.
    grid->addWidget(new QLabel(QStringLiteral("Press LOGIN to start the service"), frame), 2, 0, 1, 3);
    grid->setColumnStretch(1, 1);

    m_serverState = new QLabel(tab);
    m_serverState->setObjectName(QStringLiteral("Image1"));
    m_serverState->setAlignment(Qt::AlignCenter);
    m_serverState->setMinimumHeight(24);
    // Stretch 1 gives the server-state picture the height that the frame above leaves free.
    outer->addWidget(m_serverState, 1);
    return tab;
}

Profile SystemMenuPage::profile() const
{
    // The values follow the order in which setProfile writes the members: nick, name, last, email,
    // comment.
    return Profile{m_profileBoxes[0]->text(), m_profileBoxes[1]->text(), m_profileBoxes[2]->text(),
                   m_profileBoxes[3]->text(), m_profileBoxes[4]->text()};
}

void SystemMenuPage::setProfile(const Profile &profile)
{
    m_profileBoxes[0]->setText(profile.nick);
    m_profileBoxes[1]->setText(profile.name);
    m_profileBoxes[2]->setText(profile.last);
    m_profileBoxes[3]->setText(profile.email);
    m_profileBoxes[4]->setText(profile.comment);
}

QString SystemMenuPage::idCode() const
{
    return m_idCode->text();
}

void SystemMenuPage::setIdCode(const QString &idCode)
{
    m_idCode->setText(idCode);
}

void SystemMenuPage::setProfileLocked(bool locked)
{
    for (QLineEdit *box : m_profileBoxes) {
        box->setEnabled(!locked);
        QPalette palette = box->palette();
        // When locked, the background takes the box's own Button colour; when unlocked, it is set
        // to white.
        palette.setColor(QPalette::Base, locked ? box->palette().color(QPalette::Button) : QColor(Qt::white));
        box->setPalette(palette);
    }
}

bool SystemMenuPage::profileLocked() const
{
    // setProfileLocked enables or disables all five boxes together, so the first box stands for
    // them all.
    return !m_profileBoxes[0]->isEnabled();
}

QString SystemMenuPage::dndMessage() const
{
    // toPlainText gives LF breaks, which are turned into the CR LF form that the messages keep.
    return fromBoxLines(m_dnd->toPlainText());
}

void SystemMenuPage::setDndMessage(const QString &text)
{
    m_dnd->setPlainText(toBoxLines(text));
}

QString SystemMenuPage::awayMessage() const
{
    return fromBoxLines(m_away->toPlainText());
}

void SystemMenuPage::setAwayMessage(const QString &text)
{
    m_away->setPlainText(toBoxLines(text));
}
