/*
 * Keeps the two online-list views in step with the directory session. showOffline fills both views
 * with a legend, showConnecting cuts it down to one "Connecting..." row, and showOn removes that
 * row and hides the views until arrivalStarted shows them again. In between, apply turns each
 * announcement into an added, changed or removed row through applyTo, and the `laststatus` table
 * holds any status that a message icon covers. A double-click or Enter reaches activate, which
 * hands the selected user to the OnlineListActions.
 */
#include "onlinelist.h"

#include "contactlist.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTreeView>

namespace {

const QString kBlocked = QStringLiteral("(Blocked) ");
// There is no trailing space, so "Bob" becomes "(Offline)Bob", and mid(kOffline.size()) gives
// "Bob" back.
const QString kOffline = QStringLiteral("(Offline)");

// Enter in a view does what a double-click does.
class EnterFilter : public QObject
{
public:
    EnterFilter(QObject *parent, std::function<void()> onEnter) : QObject(parent), m_onEnter(std::move(onEnter)) {}

protected:
    // Return and keypad Enter are swallowed once the callback has run, so the view does not act on
    // them as well; every other event passes on unchanged.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_onEnter();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onEnter;
};

} // namespace

OnlineList::OnlineList(std::array<QTreeView *, 2> views, QWidget *picture, ContactList &personal, ContactList &block,
                       QObject *parent)
    : QObject(parent)
    , m_views(views)
    , m_picture(picture)
    , m_personal(personal)
    , m_block(block)
{
    // Each view gets its own model, single row selection and one item per scroll step; anchorView
    // relies on the scroll step to read the first visible row from the scroll bar.
    for (int v = 0; v < 2; ++v) {
        m_models[v] = new OnlineListModel(this);
        QTreeView *view = m_views[v];
        view->setModel(m_models[v]);
        view->setRootIsDecorated(false);
        view->setUniformRowHeights(true);
        view->setItemsExpandable(false);
        view->setAllColumnsShowFocus(true);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        view->header()->setSectionsClickable(true);
        view->header()->setStretchLastSection(false);
        connect(view, &QTreeView::doubleClicked, this, [this, v] { activate(v); });
        connect(view->header(), &QHeaderView::sectionClicked, this, &OnlineList::sortBy);
        view->installEventFilter(new EnterFilter(view, [this, v] { activate(v); }));
    }
    bringFrontViewUp();
}

void OnlineList::bringFrontViewUp()
{
    m_picture->lower();
    m_views[shownView()]->raise();
}

void OnlineList::setPersonalMode(bool on)
{
    m_personalMode = on;
    bringFrontViewUp();
}

void OnlineList::setDetails(bool details)
{
    m_details = details;
    for (QTreeView *view : m_views) {
        for (int c = 1; c < OnlineListModel::ColumnCount; ++c)
            view->setColumnHidden(c, !details);
    }
}

void OnlineList::sortBy(int column)
{
    for (int v = 0; v < 2; ++v) {
        m_models[v]->setSortColumn(column);
        m_views[v]->header()->setSortIndicator(column, Qt::AscendingOrder);
        m_views[v]->header()->setSortIndicatorShown(true);
    }
}

void OnlineList::setLegend(int view)
{
    OnlineListModel &m = *m_models[view];
    m.clear();
    // The legend keeps its order whatever column the users are sorted by.
    const int sorted = m.sortColumn();
    // With sorting off, add appends, so the rows land in the order written below; the saved column
    // is set back at the end for the user rows that follow.
    m.setSortColumn(-1);
    auto row = [](const char *text, int icon) {
        OnlineRow r;
        r.text = QLatin1String(text);
        r.icon = icon;
        return r;
    };
    // Icons 3, 2 and 1 are the statuses that user rows carry. Legend rows have no key, so find
    // never returns them and activate ignores them.
    m.add(row(" Service is Offline.", OfflineIcon));
    m.add(row("----------------------------", 0));
    m.add(row("=  DND", 3));
    m.add(row("=  Away", 2));
    m.add(row("=  Available", 1));
    if (view == PersonalView)
        m.add(row("Personal List: This will only show the online users of your list.", 0));
    if (sorted >= 0)
        m.setSortColumn(sorted);
}

void OnlineList::showOffline()
{
    m_lastStatus.clear();
    for (int v = 0; v < 2; ++v) {
        setLegend(v);
        m_views[v]->header()->hide();
        m_views[v]->resizeColumnToContents(0);  // the legend is read whole
        m_views[v]->show();
    }
    bringFrontViewUp();
}

void OnlineList::showConnecting()
{
    for (int v = 0; v < 2; ++v) {
        OnlineListModel &m = *m_models[v];
        // A view with no rows yet is skipped. Otherwise the first legend row is kept as the only
        // one: the online view's 5 rows, or the Personal List view's 6, drop to 1.
        if (m.rowCount() == 0)
            continue;
        m.setText(0, QStringLiteral(" Connecting..."));
        while (m.rowCount() > 1)
            m.removeAt(m.rowCount() - 1);
    }
}

void OnlineList::showOn()
{
    for (int v = 0; v < 2; ++v) {
        m_views[v]->header()->show();
        m_views[v]->setColumnWidth(0, m_views[v]->header()->defaultSectionSize());
        // Row 0 is the line left by showConnecting, so user rows start from an empty list.
        if (m_models[v]->rowCount() > 0)
            m_models[v]->removeAt(0);
        m_views[v]->hide();  // the picture behind shows until the server sends something
    }
}

void OnlineList::arrivalStarted()
{
    for (QTreeView *view : m_views)
        view->show();
    bringFrontViewUp();
}

int OnlineList::status(int view, const QString &idCode) const
{
    const OnlineRow *row = m_models[view]->find(idCode);
    // An icon outside 1 to 3 is a message or arrival icon, so the status comes from `laststatus`
    // instead; when there is no entry there, or no row at all, the result is 0.
    if (row && row->icon >= 1 && row->icon <= 3)
        return row->icon;
    return m_lastStatus.value(idCode);
}

void OnlineList::anchorView(int view)
{
    OnlineListModel &m = *m_models[view];
    if (m.rowCount() == 0)
        return;
    // With one item per scroll step the scroll bar tells the first visible row
    // without laying out the whole view, which would cost as much as the list is long.
    QTreeView *v = m_views[view];
    // The value is clamped into the row range: a value of 12 with 10 rows selects row 9. The
    // blocker keeps selection handlers from running for this move.
    const int first = std::clamp(v->verticalScrollBar()->value(), 0, m.rowCount() - 1);
    QItemSelectionModel *selection = v->selectionModel();
    const QSignalBlocker quiet(selection);
    selection->setCurrentIndex(m.index(first, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    v->viewport()->update();
}

bool OnlineList::apply(const Announcement &a)
{
    // Code '1' also refreshes the stored profile of a Personal or Block List member. A blocked
    // user still gets a row, with the nick prefixed.
    const bool blocked = m_block.containsKey(a.idCode);
    const bool personal = m_personal.containsKey(a.idCode);
    QString text = a.profile.nick;
    if (blocked) {
        if (a.code == '1')
            m_block.updateProfile(a.idCode, a.profile);
        text = kBlocked + a.profile.nick;
    }
    if (personal && a.code == '1')
        m_personal.updateProfile(a.idCode, a.profile);
    // A failure in the online view returns before the Personal List view is touched.
    if (!applyTo(OnlineView, a, text))
        return false;
    return !personal || applyTo(PersonalView, a, text);
}

bool OnlineList::applyTo(int view, const Announcement &a, const QString &text)
{
    OnlineListModel &m = *m_models[view];
    anchorView(view);
    const OnlineRow *row = m.find(a.idCode);
    switch (a.code) {
    case '1':
        if (row) {
            // A repeated '1' for an existing row adds no duplicate; it only strips an "(Offline)"
            // mark if the row has one.
            if (row->text.startsWith(kOffline))
                m.setText(m.position(row), row->text.mid(kOffline.size()));
        } else {
            OnlineRow r;
            r.key = a.idCode;
            r.text = text;
            r.icon = a.status;
            r.columns = {a.profile.name, a.profile.last, a.profile.email, a.profile.comment, a.idCode};
            r.tag = a.address;
            m.add(r);
        }
        return true;
    case '2':
        if (!row)
            return false;
        // While a message icon covers the status, code '2' only updates an existing `laststatus`
        // entry; without such an entry the announcement fails.
        if (row->icon >= 1 && row->icon <= 3) {
            m.setIcon(m.position(row), a.status);
        } else {
            if (!m_lastStatus.contains(a.idCode))
                return false;
            m_lastStatus[a.idCode] = a.status;
        }
        return true;
    case '3':
        if (!row)
            return false;
        // Code '3' removes the row, unless a message is waiting on it. In that case the row stays,
        // marked "(Offline)", so activate can still open the message.
        if (row->icon == WaitingIcon)
            m.setText(m.position(row), kOffline + row->text);
        else
            m.removeAt(m.position(row));
        return true;
    default:
        return false;
    }
}

void OnlineList::activate(int view)
{
    if (!m_sessionOn || !m_sessionOn())
        return;
    OnlineListModel &m = *m_models[view];
    const QModelIndex current = m_views[view]->selectionModel()->currentIndex();
    if (m.rowCount() == 0 || !current.isValid() || !m_views[view]->selectionModel()->isRowSelected(current.row()))
        return;
    const OnlineRow *row = m.rowAt(current.row());
    if (row->key.isEmpty() || !m_actions)
        return;
    const QString key = row->key;
    // A row with a waiting message opens that message instead. If the row is then found again
    // without that icon but marked "(Offline)", its user has left, so the row is removed.
    if (row->icon == WaitingIcon) {
        m_actions->showMessage(key, 0);
        const OnlineRow *after = m.find(key);
        if (after && after->icon != WaitingIcon && after->text.startsWith(kOffline))
            m.removeAt(m.position(after));
        return;
    }
    m_actions->openSendSlot(key, row->text, row->columns[0], row->columns[1], row->columns[2], row->columns[3], row->tag);
}

void OnlineList::setUserIcon(const QString &idCode, int icon)
{
    for (int view : {OnlineView, PersonalView}) {
        // The Personal List view is searched only for members of the Personal List.
        if (view == PersonalView && !m_personal.containsKey(idCode))
            continue;
        OnlineListModel &model = *m_models[view];
        if (const OnlineRow *row = model.find(idCode))
            model.setIcon(model.position(row), icon);
    }
}
