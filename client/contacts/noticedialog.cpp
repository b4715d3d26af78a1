/*
 * Builds the notice dialog: a bold white headline beside a 48-pixel picture, over a read-only
 * green-on-black message box, with a default "Close" button. The button and Esc both end in
 * reject(), which is wired on to closePressed, so the filler hears of either.
 */
#include "noticedialog.h"

#include "systemmenupage.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

NoticeDialog::NoticeDialog(QWidget *mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Not Available Message"));
    // A null parent is accepted; the dialog then keeps its own icon and palette.
    if (mainWindow) {
        setWindowIcon(mainWindow->windowIcon());
        setPalette(mainWindow->palette());
        setAutoFillBackground(true);
    }

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    m_picture = new QLabel(this);
    m_picture->setFixedSize(48, 48);
    m_headline = new QLabel(this);
    m_headline->setAlignment(Qt::AlignCenter);
    m_headline->setWordWrap(true);
    QFont big = m_headline->font();
    big.setBold(true);
    // Scales the headline's point size by half again, e.g. 10 pt becomes 15 pt.
    big.setPointSizeF(big.pointSizeF() * 1.5);
    m_headline->setFont(big);
    m_headline->setStyleSheet(QStringLiteral("color: white;"));
    top->addWidget(m_picture, 0, Qt::AlignTop);
    top->addWidget(m_headline, 1);
    layout->addLayout(top);

    auto *frame = new QGroupBox(QStringLiteral("Message"), this);
    auto *frameLayout = new QVBoxLayout(frame);
    m_message = new QPlainTextEdit(frame);
    m_message->setReadOnly(true);
    m_message->setStyleSheet(QStringLiteral("QPlainTextEdit { color: #00ff00; background: black; }"));
    frameLayout->addWidget(m_message);
    layout->addWidget(frame, 1);

    m_close = new QPushButton(QStringLiteral("Close"), this);
    QFont bold = m_close->font();
    bold.setBold(true);
    m_close->setFont(bold);
    m_close->setDefault(true);  // Enter; Esc rejects the dialog, which closes it too
    layout->addWidget(m_close, 0, Qt::AlignHCenter);
    connect(m_close, &QPushButton::clicked, this, &NoticeDialog::reject);
    connect(this, &QDialog::rejected, this, &NoticeDialog::closePressed);
    resize(380, 260);
}

void NoticeDialog::setHeadline(const QString &text)
{
    m_headline->setText(text);
}

QString NoticeDialog::headline() const
{
    return m_headline->text();
}

void NoticeDialog::setPicture(const QPixmap &picture)
{
    m_picture->setPixmap(picture);
}

void NoticeDialog::setText(const QString &text)
{
    // The raw text is kept apart from the shown lines, so text() returns exactly what was set,
    // whatever toBoxLines changes for display.
    m_text = text;
    m_message->setPlainText(toBoxLines(text));
}
