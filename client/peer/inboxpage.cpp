/*
 * Builds the "Incoming Messages" tab widget with three slot tabs. Each tab holds a frame whose
 * controls are stored in m_slots, so Inbox can reach them by slot number.
 */
#include "inboxpage.h"

#include "slotwidgets.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

InboxPage::InboxPage(QWidget *parent)
    : QTabWidget(parent)
{
    setObjectName(QStringLiteral("SSTab5"));
    // Tab 0 gets slot 2 and tab 2 gets slot 0, matching the tab 2 - i rule. Every tab starts
    // titled "Empty".
    for (int tab = 0; tab < 3; ++tab)
        addTab(buildSlot(2 - tab), QStringLiteral("Empty"));
}

QWidget *InboxPage::buildSlot(int i)
{
    // The frame and grid come from slotwidgets, and each control's name is indexed by the slot
    // number.
    ReceiveSlotControls &s = m_slots[i];
    auto *tab = new QWidget;
    QGridLayout *grid = slotwidgets::frame(tab, &s.frame, "Frame25", i);

    auto label = [&](const char *name) { return slotwidgets::label(s.frame, name, i); };
    s.name = label("Label71");
    s.lastName = label("Label69");
    s.contextLabel = label("Label68");
    s.contextLabel->setText(QStringLiteral("Last:"));
    // The context line is a label drawn as a sunken panel. Its width matches the one Inbox sets
    // for a "Last:" message.
    s.contextLine = label("Label67");
    s.contextLine->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    s.contextLine->setFixedWidth(4050 / 15);

    auto button = [&](const char *name, const char *caption) { return slotwidgets::button(s.frame, name, caption, i); };
    s.gotoUrl = button("CommandURL", "Goto URL");
    // Enabled but hidden, Goto URL appears only when Inbox shows a message with a URL.
    s.gotoUrl->setEnabled(true);
    s.gotoUrl->hide();
    s.info = button("Command36", "Info...");
    s.info->setToolTip(QStringLiteral("View the complete Info."));
    s.addPersonal = button("Command15", "Add to Personal List");
    s.addBlock = button("Command17", "Add to Block List");
    s.reply = button("Command16", "Reply");

    s.text = new QPlainTextEdit(s.frame);
    s.text->setObjectName(slotwidgets::indexed("Text39", i));
    s.text->setReadOnly(true);
    // The message text is drawn green on black.
    QPalette palette = s.text->palette();
    palette.setColor(QPalette::Text, QColor(0, 255, 0));
    palette.setColor(QPalette::Base, Qt::black);
    s.text->setPalette(palette);

    grid->addWidget(s.name, 0, 0);
    grid->addWidget(s.lastName, 0, 1);
    grid->addWidget(s.info, 0, 2);
    auto *context = new QHBoxLayout;
    context->addWidget(s.contextLabel);
    context->addWidget(s.contextLine);
    context->addWidget(s.gotoUrl);
    context->addStretch();
    // Rows are: name, last name and Info, then the context line, then the stretching text, then
    // the list and reply buttons.
    grid->addLayout(context, 1, 0, 1, 3);
    grid->addWidget(s.text, 2, 0, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(s.addPersonal);
    buttons->addWidget(s.addBlock);
    buttons->addWidget(s.reply);
    grid->addLayout(buttons, 3, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);
    return tab;
}
