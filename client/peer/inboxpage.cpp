#include "inboxpage.h"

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
    for (int tab = 0; tab < 3; ++tab)
        addTab(buildSlot(2 - tab), QStringLiteral("Empty"));
}

QWidget *InboxPage::buildSlot(int i)
{
    ReceiveSlotControls &s = m_slots[i];
    auto *tab = new QWidget;
    auto *outer = new QVBoxLayout(tab);
    outer->setContentsMargins(3, 3, 3, 3);
    s.frame = new QGroupBox(tab);
    s.frame->setObjectName(QStringLiteral("Frame25(%1)").arg(i));
    outer->addWidget(s.frame);
    auto *grid = new QGridLayout(s.frame);
    grid->setContentsMargins(4, 2, 4, 3);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);

    auto label = [&](const char *name) {
        auto *l = new QLabel(s.frame);
        l->setObjectName(QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i));
        return l;
    };
    s.name = label("Label71");
    s.lastName = label("Label69");
    s.contextLabel = label("Label68");
    s.contextLabel->setText(QStringLiteral("Last:"));
    s.contextLine = label("Label67");
    s.contextLine->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    s.contextLine->setFixedWidth(4050 / 15);

    auto button = [&](const char *name, const char *caption) {
        auto *b = new QPushButton(QLatin1String(caption), s.frame);
        b->setObjectName(QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i));
        b->setEnabled(false);
        return b;
    };
    s.gotoUrl = button("CommandURL", "Goto URL");
    s.gotoUrl->setEnabled(true);
    s.gotoUrl->hide();
    s.info = button("Command36", "Info...");
    s.info->setToolTip(QStringLiteral("View the complete Info."));
    s.addPersonal = button("Command15", "Add to Personal List");
    s.addBlock = button("Command17", "Add to Block List");
    s.reply = button("Command16", "Reply");

    s.text = new QPlainTextEdit(s.frame);
    s.text->setObjectName(QStringLiteral("Text39(%1)").arg(i));
    s.text->setReadOnly(true);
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
