#include "diary/Controls.h"

#include "diary/DiaryLog.h"
#include "platform/app/Fonts.h"
#include "platform/core/Failure.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <optional>

// The artwork is compiled into this library; a static library has to ask for it by name.
static void initDiaryArt()
{
    Q_INIT_RESOURCE(diary);
}

namespace diary {
namespace {

const QColor kBevelLight(255, 255, 255);
const QColor kBevelShadow(128, 128, 128);

// The memo's text sits this far from its edges, on every side.
constexpr int kMemoMargin = 1;

void drawBevel(QPainter& painter, QRect r, BevelPanel::Bevel bevel)
{
    const QColor topLeft = bevel == BevelPanel::Bevel::Raised ? kBevelLight : kBevelShadow;
    const QColor bottomRight = bevel == BevelPanel::Bevel::Raised ? kBevelShadow : kBevelLight;
    painter.setPen(topLeft);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}

} // namespace

void useArt()
{
    static const bool done = (initDiaryArt(), true);
    (void)done;
}

QFont formFont(int pixelSize, bool bold)
{
    return platform::formFont({QStringLiteral("MS Sans Serif"), QStringLiteral("Nimbus Sans"),
                               QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                               QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")},
                              pixelSize, bold);
}

void setColour(QWidget& widget, QPalette::ColorRole role, const QColor& colour)
{
    QPalette p = widget.palette();
    p.setColor(role, colour);
    widget.setPalette(p);
}

QLabel* makeLabel(QWidget* parent, const QString& text, const QColor& colour, const QFont& font)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    setColour(*label, QPalette::WindowText, colour);
    return label;
}

BevelPanel::BevelPanel(QWidget* parent, Bevel outer, Bevel inner, const QColor& colour)
    : QFrame(parent), outer_(outer), inner_(inner)
{
    setAutoFillBackground(true);
    setColour(*this, QPalette::Window, colour);
}

void BevelPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect r = rect().adjusted(0, 0, -1, -1);
    drawBevel(painter, r, outer_);
    drawBevel(painter, r.adjusted(1, 1, -1, -1), inner_);
}

LogMemo::LogMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Tab moves the focus on, as in the other fields of the window.
    setTabChangesFocus(true);
    document()->setDocumentMargin(kMemoMargin);
    viewport()->setCursor(Qt::IBeamCursor);
}

std::string LogMemo::savedText() const
{
    return toSavedText(document()->toRawText());
}

void LogMemo::setSavedText(std::string_view text)
{
    setPlainText(toMemoText(text));
}

bool LogMemo::accepts(const QString& inserted)
{
    std::optional<Refusal> why;
    if (!isLogText(inserted)) {
        why = Refusal::NotInCodePage;
    } else {
        const std::size_t now = savedSize(document()->toRawText());
        const std::size_t replaced = savedSize(textCursor().selection().toRawText());
        if (now - replaced + savedSize(inserted) > kMaxLogBytes)
            why = Refusal::TooLarge;
    }
    if (!why)
        return true;
    QApplication::beep();
    emit refused(*why);
    return false;
}

void LogMemo::appendLine(const platform::AnsiText& line)
{
    const std::string saved = savedText();
    const std::string appendix = lineAppendix(saved, line);
    if (saved.size() + appendix.size() > kMaxLogBytes)
        throw platform::Failure(kCannotInsertLine);
    // A cursor of its own: appending neither moves the user's cursor nor the focus.
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.insertText(toMemoText(appendix));
}

void LogMemo::moveCursorToEnd()
{
    moveCursor(QTextCursor::End);
    ensureCursorVisible();
}

// What a key may insert, measured generously: Qt's text control takes far more than printable
// characters (an emoji's surrogate pair, a soft hyphen and other format characters, private
// use), so everything but control characters and Ctrl shortcuts counts.
static QString insertedByKey(const QKeyEvent& event)
{
    if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter)
        return QStringLiteral("\n");
    const QString text = event.text();
    if (text.isEmpty() || text.at(0).category() == QChar::Other_Control)
        return {};
    const auto modifiers = event.modifiers() & ~Qt::KeypadModifier;
    const bool shortcut =
        modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
    if (shortcut && text.at(0).category() != QChar::Other_Format)
        return {};
    return text;
}

void LogMemo::keyPressEvent(QKeyEvent* event)
{
    const QString typed = insertedByKey(*event);
    if (!typed.isEmpty() && !isReadOnly() && !accepts(typed)) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void LogMemo::inputMethodEvent(QInputMethodEvent* event)
{
    if (!event->commitString().isEmpty() && !accepts(event->commitString())) {
        event->accept();
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

void LogMemo::insertFromMimeData(const QMimeData* source)
{
    if (!source || !source->hasText())
        return;
    // Text on the clipboard ends at its first NUL; a NUL in the log would cut it at next load.
    QString text = source->text();
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    if (!accepts(text))
        return;
    QMimeData plain;
    plain.setText(text);
    QPlainTextEdit::insertFromMimeData(&plain);
}

qreal LogMemo::wrapWidth() const
{
    return width() - 2 * kMemoMargin;
}

template <typename Visit> void LogMemo::forEachShownLine(Visit visit) const
{
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const qreal widthForLines = wrapWidth();
    bool goOn = true;
    for (QTextBlock block = document()->begin(); goOn && block.isValid(); block = block.next()) {
        const QString text = block.text();
        QTextLayout layout(text, font(), viewport());
        layout.setTextOption(option);
        layout.beginLayout();
        int lines = 0;
        for (QTextLine line = layout.createLine(); goOn && line.isValid(); line = layout.createLine()) {
            line.setLineWidth(widthForLines);
            ++lines;
            goOn = visit(QStringView(text).mid(line.textStart(), line.textLength()));
        }
        layout.endLayout();
        if (goOn && lines == 0)
            goOn = visit(QStringView());
    }
}

platform::AnsiText LogMemo::shownLine(int index) const
{
    platform::AnsiText result;
    int at = 0;
    forEachShownLine([&](QStringView line) {
        if (at++ != index)
            return true;
        QString piece = line.toString();
        // A wrapped piece ends with the line separator it was broken at, which is no text.
        while (!piece.isEmpty() && (piece.back() == QChar::LineSeparator))
            piece.chop(1);
        result = platform::cut(platform::fromUnicode(piece));
        return false;
    });
    return result;
}

int LogMemo::shownLineCount() const
{
    int count = 0;
    forEachShownLine([&](QStringView) {
        ++count;
        return true;
    });
    return count;
}

ZoneButton::ZoneButton(QWidget* picture, const QString& label, const QRect& zone) : QAbstractButton(picture)
{
    setText(label);
    setAccessibleName(label);
    setGeometry(zone);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Only Tab: a click on the picture leaves the keyboard where it was.
    setFocusPolicy(Qt::TabFocus);
}

void ZoneButton::paintEvent(QPaintEvent*)
{
    if (!hasFocus())
        return;
    QPainter painter(this);
    // Flipping the top bit of each colour channel changes it by half its range: the frame
    // shows on the picture's black, gold and grey alike.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const QColor flip(0x80, 0x80, 0x80);
    const QRect r = rect();
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 2), flip);
    painter.fillRect(QRect(r.left(), r.bottom() - 1, r.width(), 2), flip);
    painter.fillRect(QRect(r.left(), r.top() + 2, 2, r.height() - 4), flip);
    painter.fillRect(QRect(r.right() - 1, r.top() + 2, 2, r.height() - 4), flip);
}

void ZoneButton::keyPressEvent(QKeyEvent* event)
{
    // A button presses on Space; the zones press on Return as well, the key a user tries first.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat() &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace diary
