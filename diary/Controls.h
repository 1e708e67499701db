#pragma once
// The few controls of the diary's forms that plain Qt widgets do not give as the forms need
// them: a panel with bevels, the log's memo with its size limit, the fonts, and the colours
// and labels that every form sets up alike.

#include "platform/core/AnsiText.h"

#include <QAbstractButton>
#include <QFont>
#include <QFrame>
#include <QPalette>
#include <QPlainTextEdit>

class QLabel;

namespace diary {

// Makes the artwork (":/diary/...") available; every form calls it before it uses any.
void useArt();

// A sans font close to the one the forms were designed with, at a pixel size.
QFont formFont(int pixelSize, bool bold = true);

// Gives `widget` the colour `colour` for `role` (its background, its text...).
void setColour(QWidget& widget, QPalette::ColorRole role, const QColor& colour);

// A label of the forms: `text` in `font` and `colour`; the caller places it.
QLabel* makeLabel(QWidget* parent, const QString& text, const QColor& colour, const QFont& font);

// A panel whose frame is two one-pixel bevels, each raised or lowered.
class BevelPanel : public QFrame
{
    Q_OBJECT
public:
    enum class Bevel { Lowered, Raised };
    BevelPanel(QWidget* parent, Bevel outer, Bevel inner, const QColor& colour);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Bevel outer_;
    Bevel inner_;
};

// A click zone of the picture as the keyboard and a screen reader reach it: a button named by
// the zone's label, lying over the zone. The mouse goes through it to the picture, so clicks
// stay the picture's; Tab reaches it, and Return, Enter or Space press it. Only while it holds
// the keyboard does it show, as a frame round the zone.
class ZoneButton : public QAbstractButton
{
    Q_OBJECT
public:
    ZoneButton(QWidget* picture, const QString& label, const QRect& zone);

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// The memo of the log. It never takes text that would make its saved form (Windows-1252, CR LF
// line ends) larger than kMaxLogBytes, whether typed, pasted, dropped or appended, so what it
// saves can always be loaded again; nor a character that the saved form cannot hold, which
// would come back as '?'. What it refuses it refuses whole, with a beep and `refused`.
class LogMemo : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit LogMemo(QWidget* parent);

    enum class Refusal { TooLarge, NotInCodePage };

    // The whole text in its saved form, and replacing it from that form.
    std::string savedText() const;
    void setSavedText(std::string_view text);

    // Appends one line as the log's append rule says. Raises "Kann Zeile nicht einfügen" when
    // the memo cannot take it.
    void appendLine(const platform::AnsiText& line);

    // The line `index` as the memo shows it (a wrapped piece counts as a line), at most 255
    // bytes; past the last line an empty text.
    platform::AnsiText shownLine(int index) const;
    int shownLineCount() const;
    // The width in which the memo wraps its lines.
    qreal wrapWidth() const;
    // Puts the cursor after the last character and scrolls it into view.
    void moveCursorToEnd();

signals:
    void refused(diary::LogMemo::Refusal why);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // True when `inserted` may replace the selection; otherwise beeps and says why.
    bool accepts(const QString& inserted);
    template <typename Visit> void forEachShownLine(Visit visit) const;
};

} // namespace diary
