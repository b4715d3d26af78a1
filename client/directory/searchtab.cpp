/*
 * Builds the Search tab's widgets in the constructor: a query row (text box, field choice, Search
 * button), a result list, and a row of three action buttons. The tab holds no logic of its own;
 * the accessors hand out the widgets so other code can connect to their signals and fill the
 * result view.
 */
#include "searchtab.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

SearchTab::SearchTab(QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    // Everything below is parented to the group box, so Qt's parent chain deletes it together with
    // the tab.
    auto *frame = new QGroupBox(QStringLiteral("Find an Online User"), this);
    outer->addWidget(frame);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(4, 2, 4, 4);
    layout->setSpacing(3);

    auto *query = new QHBoxLayout;
    m_text = new QLineEdit(frame);
    m_text->setObjectName(QStringLiteral("Text19"));
    m_field = new QComboBox(frame);
    m_field->setObjectName(QStringLiteral("Combo1"));
    const char *fields[] = {"Nickname", "Name", "Last Name", "E-Mail", "Comment", "ID-CODE"};
    // Each item carries its position 0 to 5 as data, so currentData() gives the chosen field as a
    // number: "Nickname" is 0 and "ID-CODE" is 5.
    for (int n = 0; n < 6; ++n)
        m_field->addItem(QLatin1String(fields[n]), n);
    m_search = new QPushButton(QStringLiteral("Search"), frame);
    m_search->setObjectName(QStringLiteral("Command10"));
    query->addWidget(new QLabel(QStringLiteral("Find:"), frame));
    // Stretch 1 gives the text box all spare width, while the labels, combo box and button keep
    // their size hints.
    query->addWidget(m_text, 1);
    query->addWidget(new QLabel(QStringLiteral("In:"), frame));
    query->addWidget(m_field);
    query->addWidget(m_search);
    layout->addLayout(query);

    m_results = new QTreeView(frame);
    m_results->setObjectName(QStringLiteral("ListView4"));
    m_results->setRootIsDecorated(false);
    m_results->setUniformRowHeights(true);
    // Rows are picked whole, at most one at a time, and cannot be edited in place.
    m_results->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_results->setSelectionMode(QAbstractItemView::SingleSelection);
    m_results->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Stretch 1 lets the result list take all spare height, leaving the query and button rows at
    // their natural height.
    layout->addWidget(m_results, 1);

    auto *buttons = new QHBoxLayout;
    m_addPersonal = new QPushButton(QStringLiteral("Add to Personal List"), frame);
    m_addPersonal->setObjectName(QStringLiteral("Command13"));
    m_addBlock = new QPushButton(QStringLiteral("Add to Block List"), frame);
    m_addBlock->setObjectName(QStringLiteral("Command12"));
    m_request = new QPushButton(QStringLiteral("Request"), frame);
    m_request->setObjectName(QStringLiteral("Command14"));
    m_request->setToolTip(QStringLiteral("Click here to send an Adittion Request"));
    buttons->addWidget(m_addPersonal);
    buttons->addWidget(m_addBlock);
    buttons->addWidget(m_request);
    layout->addLayout(buttons);
}
