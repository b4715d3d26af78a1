#pragma once

#include <QWidget>

class QAction;
class QActionGroup;
class QCheckBox;
class QLabel;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class QTreeView;
class InboxPage;
class OutboxPage;
class SearchTab;
class SystemMenuPage;

// The main window Form1: banner, online list area, the status toolbar Toolbar1,
// the navigation toolbar Toolbar2 and the five pages. Fixed in size; with a
// notification area it hides when minimized.
class MainWindow : public QWidget
{
    Q_OBJECT

public:
    // Toolbar2 buttons 2..6 and their pages.
    enum Page { SystemMenu = 2, ListSetup = 3, Help = 4, OutgoingMessages = 5, IncomingMessages = 6 };

    explicit MainWindow(QWidget *parent = nullptr);

    SystemMenuPage *systemMenu() const { return m_systemMenu; }
    QTabWidget *listSetup() const { return m_listSetup; }
    QTreeView *personalListView() const { return m_personalList; }
    QTreeView *blockListView() const { return m_blockList; }
    SearchTab *searchTab() const { return m_searchTab; }
    OutboxPage *outboxPage() const { return m_outbox; }
    InboxPage *inboxPage() const { return m_inbox; }
    // ListView1(0), the online view, and ListView1(1), the Personal List view.
    QTreeView *onlineView(int index) const { return m_onlineViews[index]; }
    // Image9, the picture behind the two views.
    QLabel *listPicture() const { return m_listPicture; }
    QAction *listViewAction() const { return m_listViewAction; }
    QAction *detailsViewAction() const { return m_detailsViewAction; }

    // Brings the page of Toolbar2 button `button` to the front and presses the
    // button; other button numbers do nothing.
    void showPage(int button);
    int currentPage() const;

    // The own status: the image number of the Status button, 1 to 3.
    int status() const { return m_status; }
    void setStatus(int status);
    QToolButton *statusButton() const { return m_statusButton; }
    QCheckBox *personalModeBox() const { return m_personalMode; }

    void setHidesWhenMinimized(bool hides) { m_hidesWhenMinimized = hides; }
    // Shows the window the way it first appears: hidden in the tray, or
    // minimized where there is no tray.
    void showInitially();
    // Brings the window back to its normal size and shows it.
    void restore();

signals:
    // The user asked to close the window; nothing is closed until the owner decides.
    void closeRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildToolbars();
    void buildPages();

    SystemMenuPage *m_systemMenu = nullptr;
    QTabWidget *m_listSetup = nullptr;
    QTreeView *m_personalList = nullptr;
    QTreeView *m_blockList = nullptr;
    SearchTab *m_searchTab = nullptr;
    OutboxPage *m_outbox = nullptr;
    InboxPage *m_inbox = nullptr;
    QTreeView *m_onlineViews[2] = {};
    QLabel *m_listPicture = nullptr;
    QAction *m_listViewAction = nullptr;
    QAction *m_detailsViewAction = nullptr;
    QStackedWidget *m_pages = nullptr;
    QActionGroup *m_navigation = nullptr;
    QToolButton *m_statusButton = nullptr;
    QCheckBox *m_personalMode = nullptr;
    int m_status = 1;
    bool m_hidesWhenMinimized = true;
};
