#pragma once
// The few controls of the diary's forms that plain Qt widgets do not give as the forms need
// them: a panel with bevels, the log's memo with its size limit, and the fonts.

#include "platform/AnsiText.h"

#include <QFont>
#include <QFrame>
#include <QPlainTextEdit>
#include <cstddef>

namespace diary {

// Makes the artwork (":/diary/...") available; every form calls it before it uses any.
void useArt();

// A sans font close to the one the forms were designed with, at a pixel size.
QFont formFont(int pixelSize, bool bold = true);

// A panel whose frame is two one-pixel bevels, each raised or lowered.
class TPanel : public QFrame
{
    Q_OBJECT
public:
    enum class Bevel { Lowered, Raised };
    TPanel(QWidget* parent, Bevel outer, Bevel inner, const QColor& colour);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Bevel outer_;
    Bevel inner_;
};

// The memo of the log. It never takes text that would make its saved form (Windows-1252, CR LF
// line ends) larger than MaxBytes, whether typed, pasted, dropped or appended, so what it
// saves can always be loaded again; nor a character that the saved form cannot hold, which
// would come back as '?'. What it refuses it refuses whole, with a beep and `refused`.
class TMemo : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TMemo(QWidget* parent);

    enum class Refusal { TooLarge, NotInCodePage };

    std::size_t MaxBytes;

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
    void refused(diary::TMemo::Refusal why);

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
