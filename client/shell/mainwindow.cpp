/*
 * Builds the fixed-size main window from twip coordinates. It holds a banner, a list picture with
 * two online views over the same rectangle, a status toolbar and a navigation toolbar. The
 * navigation bar's five checkable actions each carry a page number and select a page of a stacked
 * widget. The stack index is the page number minus SystemMenu, so buildPages adds the pages in
 * page-number order. Closing only emits closeRequested. When m_hidesWhenMinimized is set,
 * minimizing hides the window and the first showing is skipped.
 */
#include "mainwindow.h"

#include "images.h"
#include "inboxpage.h"
#include "outboxpage.h"
#include "searchtab.h"
#include "systemmenupage.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#ifndef KESTREL_AUTHOR_CREDIT
// Without a build-time definition the title carries no credit text.
#define KESTREL_AUTHOR_CREDIT ""
#endif

namespace {

// The layout is given in twips, 15 to the pixel.
QRect twips(int left, int top, int width, int height)
{
    // Integer division truncates: 135 twips give 9 pixels, 5175 give 345.
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

QTreeView *contactListView(const QString &name, QWidget *parent)
{
    auto *view = new QTreeView(parent);
    view->setObjectName(name);
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setAllColumnsShowFocus(true);
    return view;
}

QWidget *framedTab(const QString &frameCaption, QWidget *content)
{
    auto *tab = new QWidget;
    auto *outer = new QVBoxLayout(tab);
    outer->setContentsMargins(4, 4, 4, 4);
    auto *frame = new QGroupBox(frameCaption, tab);
    auto *inner = new QVBoxLayout(frame);
    inner->setContentsMargins(4, 2, 4, 4);
    content->setParent(frame);
    inner->addWidget(content);
    outer->addWidget(frame);
    return tab;
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Kestrelchatline 98    ") + QStringLiteral(KESTREL_AUTHOR_CREDIT));
    setWindowIcon(images::programIcon());
    QFont small = font();
    small.setPointSize(8);
    setFont(small);
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(0, 164, 164));
    setPalette(background);
    setAutoFillBackground(true);
    // The client area of the fixed 5535 x 6885 twip window.
    setFixedSize(5415 / 15, 6480 / 15);

    auto *banner = new QLabel(this);
    banner->setObjectName(QStringLiteral("Animation1"));
    banner->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    banner->setGeometry(twips(135, 135, 5175, 600));

    auto *rule1 = new QFrame(this);
    rule1->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    // width() is already the fixed 361 pixels here, so the rule spans the whole window.
    rule1->setGeometry(0, 855 / 15, width(), 2);

    m_listPicture = new QLabel(this);
    m_listPicture->setObjectName(QStringLiteral("Image9"));
    m_listPicture->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_listPicture->setGeometry(twips(135, 930, 5175, 2040));
    m_listPicture->setAlignment(Qt::AlignCenter);
    m_listPicture->setPixmap(images::programIcon().pixmap(96, 96));
    // Both online views cover the list picture's rectangle exactly; whichever is raised or shown
    // hides the picture.
    for (int i = 0; i < 2; ++i) {
        m_onlineViews[i] = new QTreeView(this);
        m_onlineViews[i]->setObjectName(QStringLiteral("ListView1(%1)").arg(i));
        m_onlineViews[i]->setGeometry(twips(135, 930, 5175, 2040));
    }

    auto *rule2 = new QFrame(this);
    rule2->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    rule2->setGeometry(0, 3525 / 15, width(), 2);

    buildToolbars();
    buildPages();
    showPage(SystemMenu);
}

void MainWindow::buildToolbars()
{
    auto *statusBar = new QToolBar(this);
    statusBar->setObjectName(QStringLiteral("Toolbar1"));
    statusBar->setGeometry(twips(165, 3045, 5085, 420));
    statusBar->setIconSize(QSize(16, 16));
    m_statusButton = new QToolButton(statusBar);
    m_statusButton->setObjectName(QStringLiteral("Status"));
    m_statusButton->setText(QStringLiteral("Status"));
    m_statusButton->setToolTip(QStringLiteral("Click here to change Status"));
    m_statusButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    statusBar->addWidget(m_statusButton);
    m_personalMode = new QCheckBox(QStringLiteral("Use Personal List"), statusBar);
    m_personalMode->setObjectName(QStringLiteral("Check1"));
    statusBar->addWidget(m_personalMode);
    m_listViewAction = statusBar->addAction(style()->standardIcon(QStyle::SP_FileDialogListView), QStringLiteral("List View"));
    m_listViewAction->setObjectName(QStringLiteral("ListViewButton"));
    m_detailsViewAction = statusBar->addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView), QStringLiteral("Details View"));
    m_detailsViewAction->setObjectName(QStringLiteral("DetailsViewButton"));
    // A QActionGroup is exclusive by default, so exactly one view style stays checked, Details at
    // the start.
    auto *viewStyle = new QActionGroup(this);
    for (QAction *action : {m_listViewAction, m_detailsViewAction}) {
        action->setCheckable(true);
        viewStyle->addAction(action);
    }
    m_detailsViewAction->setChecked(true);
    // This comes after m_statusButton exists, as setStatus sets its icon.
    setStatus(1);

    auto *navigation = new QToolBar(this);
    navigation->setObjectName(QStringLiteral("Toolbar2"));
    navigation->setGeometry(twips(105, 3630, 5205, 390));
    navigation->setIconSize(QSize(16, 16));
    navigation->setToolButtonStyle(Qt::ToolButtonIconOnly);
    auto *placeholder = new QWidget(navigation);
    placeholder->setFixedWidth(8);
    navigation->addWidget(placeholder);
    m_navigation = new QActionGroup(this);
    m_navigation->setExclusive(true);
    struct Button { int number; QStyle::StandardPixmap icon; const char *tip; };
    const Button buttons[] = {
        {SystemMenu, QStyle::SP_ComputerIcon, "System Menu"},
        {ListSetup, QStyle::SP_FileDialogContentsView, "List Setup"},
        {Help, QStyle::SP_DialogHelpButton, "Help"},
        {OutgoingMessages, QStyle::SP_ArrowUp, "Outgoing Messages"},
        {IncomingMessages, QStyle::SP_ArrowDown, "Incoming Messages"},
    };
    for (const Button &b : buttons) {
        QAction *action = navigation->addAction(style()->standardIcon(b.icon), QLatin1String(b.tip));
        action->setToolTip(QLatin1String(b.tip));
        action->setCheckable(true);
        // The page number in the action's data is how showPage finds which action to check.
        action->setData(b.number);
        action->setObjectName(QStringLiteral("Toolbar2(%1)").arg(b.number));
        m_navigation->addAction(action);
        const int number = b.number;
        connect(action, &QAction::triggered, this, [this, number] { showPage(number); });
    }
}

void MainWindow::buildPages()
{
    m_pages = new QStackedWidget(this);
    m_pages->setGeometry(twips(60, 4095, 5325, 2295));

    m_systemMenu = new SystemMenuPage;
    m_pages->addWidget(m_systemMenu);

    m_listSetup = new QTabWidget;
    m_listSetup->setObjectName(QStringLiteral("SSTab2"));
    // The views start without a parent; framedTab reparents each into its frame.
    m_personalList = contactListView(QStringLiteral("listview2"), nullptr);
    m_blockList = contactListView(QStringLiteral("ListView3"), nullptr);
    m_searchTab = new SearchTab;
    m_listSetup->addTab(m_searchTab, QStringLiteral("Search"));
    m_listSetup->addTab(framedTab(QStringLiteral("Block List"), m_blockList), QStringLiteral("Block"));
    m_listSetup->addTab(framedTab(QStringLiteral("My Personal List"), m_personalList), QStringLiteral("My List"));
    m_pages->addWidget(m_listSetup);

    auto *help = new QTabWidget;
    help->setObjectName(QStringLiteral("SSTab3"));
    help->addTab(new QWidget, QStringLiteral("About"));
    help->addTab(new QWidget, QStringLiteral("Guide"));
    m_pages->addWidget(help);

    m_outbox = new OutboxPage;
    m_pages->addWidget(m_outbox);

    m_inbox = new InboxPage;
    m_pages->addWidget(m_inbox);
}

void MainWindow::showPage(int button)
{
    // Numbers outside the page range are ignored and leave the current page as it is.
    if (button < SystemMenu || button > IncomingMessages)
        return;
    m_pages->setCurrentIndex(button - SystemMenu);
    // The check marks are also set for calls not made from the toolbar, such as the constructor's
    // showPage(SystemMenu).
    for (QAction *action : m_navigation->actions())
        action->setChecked(action->data().toInt() == button);
}

int MainWindow::currentPage() const
{
    // The inverse of showPage's mapping: stack index 0 gives SystemMenu.
    return m_pages->currentIndex() + SystemMenu;
}

void MainWindow::setStatus(int status)
{
    m_status = status;
    m_statusButton->setIcon(images::imageList1(status));
}

void MainWindow::showInitially()
{
    // With this option set, the window is not shown at all at start-up.
    if (m_hidesWhenMinimized)
        return;  // the tray icon stands for the window until it is double-clicked
    showMinimized();
}

void MainWindow::restore()
{
    // Only the minimized flag is cleared, so a maximized state is kept.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The close is refused here; whoever receives closeRequested decides what happens next.
    event->ignore();
    emit closeRequested();
}

void MainWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Hiding happens only when the window has just become minimized and the option is on.
    if (event->type() == QEvent::WindowStateChange && m_hidesWhenMinimized && (windowState() & Qt::WindowMinimized))
        QTimer::singleShot(0, this, &QWidget::hide);  // hiding inside the state change confuses some window managers
}
