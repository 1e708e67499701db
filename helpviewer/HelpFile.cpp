// The help file format.
//
// A help file is plain UTF-8 text (a byte order mark at the start is allowed), read line by
// line; a line ends with LF or CR LF. Lines that begin with '@' are directives:
//
//   @topic <context>    starts a topic. The context string (letters A-Z and a-z, digits, '_',
//                       '.', '-') names it for links and jumps; letter case does not matter,
//                       and no two topics may share one. The first topic is the contents.
//   @title <text>       the topic's title: exactly one per topic, not empty.
//   @keywords a; b; c   keywords for the search dialog, separated by ';'. May repeat.
//   @# ...              a comment, ignored.
//   @@...               a body line that begins with '@' (one '@' is dropped).
//
// Every other line belongs to the body of the current topic. Blank lines separate paragraphs;
// a line that begins with "- " starts a list item; other lines continue the paragraph or list
// item above them. Within a line:
//
//   *text*              emphasis
//   {text|context}      a link to the topic with that context string
//   \* \{ \} \| \\      the character itself; a '\' before anything else stays a '\'
//
// Emphasis and links close on the line where they open. Only tabs may appear among the
// control characters. A fault stops the reading with the line where it lies: text or a
// directive before the first topic, an unknown directive, a missing or invalid or repeated
// context string, a missing or repeated title, an empty keyword list, an open emphasis, a link
// that is not closed or lacks its text or target, a link to a topic the file does not have,
// bytes that are not UTF-8, control characters, and a file without any topic.
//
// What one topic may hold is bounded, so that the viewer lays any topic out in well under a
// second: a million characters of title and body, 10,000 paragraphs and list items, 10,000
// emphases and links. So is what the whole file may hold, so that it is read into little more
// memory than its own size: 200,000 topics, paragraphs, list items, emphases, links and
// keywords together. A file beyond either is a fault at the line that crosses the bound.

#include "helpviewer/HelpFile.h"

#include "platform/files/FileContent.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <new>
#include <optional>

namespace help {
namespace {

const QString kNotUtf8 = QStringLiteral("Die Zeile ist kein UTF-8-Text");
const QString kControlCharacter = QStringLiteral("Unerlaubtes Steuerzeichen (Code %1)");
const QString kBeforeFirstTopic = QStringLiteral("Text steht vor dem ersten Thema");
const QString kDirectiveBeforeFirstTopic = QStringLiteral("\"@%1\" steht vor dem ersten Thema");
const QString kUnknownDirective = QStringLiteral("Unbekannte Anweisung \"@%1\"");
const QString kMissingContext = QStringLiteral("Kontextzeichenfolge fehlt");
const QString kInvalidContext = QStringLiteral("Ungültige Kontextzeichenfolge \"%1\"");
const QString kDuplicateContext = QStringLiteral("Kontextzeichenfolge \"%1\" ist schon in Zeile %2 vergeben");
const QString kMissingTitleText = QStringLiteral("Titel fehlt");
const QString kSecondTitle = QStringLiteral("Das Thema hat schon einen Titel");
const QString kTopicWithoutTitle = QStringLiteral("Thema \"%1\" hat keinen Titel");
const QString kNoKeywords = QStringLiteral("Schlüsselwörter fehlen");
const QString kOpenEmphasis = QStringLiteral("Hervorhebung nicht abgeschlossen");
const QString kOpenLink = QStringLiteral("Verweis nicht abgeschlossen");
const QString kNestedLink = QStringLiteral("\"{\" in einem Verweis");
const QString kStrayClose = QStringLiteral("\"}\" ohne \"{\"");
const QString kLinkWithoutTarget = QStringLiteral("Verweis ohne Ziel");
const QString kLinkWithoutText = QStringLiteral("Verweis ohne Text");
const QString kUnknownLinkTarget = QStringLiteral("Verweis auf unbekanntes Thema \"%1\"");
const QString kNoTopic = QStringLiteral("Die Datei enthält kein Thema");
const QString kTooLarge = QStringLiteral("Die Datei ist zu groß");
const QString kTopicTooLarge = QStringLiteral("Das Thema \"%1\" ist zu groß");
const QString kOutOfMemory = QStringLiteral("Zu wenig Arbeitsspeicher, um die Hilfedatei zu lesen");
const QString kFileErrorFormat = QStringLiteral("Zeile %1: %2");

const QString kLinkScheme = QStringLiteral("topic:");

// The bounds of one topic (see the top of the file). Rich-text layout costs grow with each of
// these, and some of them faster than linearly.
constexpr qsizetype kMostTopicCharacters = 1024 * 1024;
constexpr std::size_t kMostTopicBlocks = 10000;
constexpr std::size_t kMostTopicMarkups = 10000;
// Each piece is held with a few small strings of its own, some hundred bytes.
constexpr std::size_t kMostFilePieces = 200000;
// A list is laid out in time that grows with the square of its items, so a long one is shown
// as consecutive lists of this many items, without space between them.
constexpr int kListItemsPerList = 256;
// The layout breaks a line only between words and its cost grows faster than the length of a
// word, so a run without a break opportunity gets an invisible one after this many characters.
constexpr int kLongestUnbrokenRun = 64;

struct PendingLink
{
    QString target;
    int line;
};

bool isEscapable(QChar c)
{
    return c == QLatin1Char('\\') || c == QLatin1Char('*') || c == QLatin1Char('{') ||
           c == QLatin1Char('}') || c == QLatin1Char('|');
}

// Appends text to the spans, joining it to a text span of the same kind before it.
void appendText(std::vector<Span>& spans, Span::Kind kind, const QString& text)
{
    if (text.isEmpty())
        return;
    if (!spans.empty() && spans.back().kind == kind)
        spans.back().text += text;
    else
        spans.push_back({kind, text, {}});
}

// The text of a link between its braces, escapes resolved: its shown text and its target.
void splitLink(const QString& inside, int line, QString& text, QString& target)
{
    int bar = -1;
    QString plain;
    for (int i = 0; i < inside.size(); ++i) {
        if (inside[i] == QLatin1Char('\\') && i + 1 < inside.size() && isEscapable(inside[i + 1])) {
            plain += inside[++i];
        } else {
            if (inside[i] == QLatin1Char('|'))
                bar = static_cast<int>(plain.size());
            plain += inside[i];
        }
    }
    if (bar < 0)
        throw HelpFileError(line, kLinkWithoutTarget);
    text = plain.left(bar).trimmed();
    target = plain.mid(bar + 1).trimmed();
    if (target.isEmpty())
        throw HelpFileError(line, kLinkWithoutTarget);
    if (text.isEmpty())
        throw HelpFileError(line, kLinkWithoutText);
    if (!isValidContext(target))
        throw HelpFileError(line, kInvalidContext.arg(target));
}

std::vector<Span> parseInline(const QString& source, int line, std::vector<PendingLink>& links)
{
    std::vector<Span> spans;
    bool emphasis = false;
    QString run;
    auto flush = [&] {
        appendText(spans, emphasis ? Span::Kind::Emphasis : Span::Kind::Text, run);
        run.clear();
    };
    for (int i = 0; i < source.size(); ++i) {
        const QChar c = source[i];
        if (c == QLatin1Char('\\') && i + 1 < source.size() && isEscapable(source[i + 1])) {
            run += source[++i];
        } else if (c == QLatin1Char('*')) {
            flush();
            emphasis = !emphasis;
        } else if (c == QLatin1Char('}')) {
            throw HelpFileError(line, kStrayClose);
        } else if (c == QLatin1Char('{')) {
            int end = i + 1;
            for (; end < source.size(); ++end) {
                if (source[end] == QLatin1Char('\\') && end + 1 < source.size() &&
                    isEscapable(source[end + 1]))
                    ++end;
                else if (source[end] == QLatin1Char('{'))
                    throw HelpFileError(line, kNestedLink);
                else if (source[end] == QLatin1Char('}'))
                    break;
            }
            if (end >= source.size())
                throw HelpFileError(line, kOpenLink);
            Span link{Span::Kind::Link, {}, {}};
            splitLink(source.mid(i + 1, end - i - 1), line, link.text, link.target);
            flush();
            spans.push_back(link);
            links.push_back({link.target, line});
            i = end;
        } else {
            run += c;
        }
    }
    if (emphasis)
        throw HelpFileError(line, kOpenEmphasis);
    flush();
    return spans;
}

// Decodes one line and checks that it is text.
QString decodeLine(std::string_view bytes, int line)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (decoder.hasError())
        throw HelpFileError(line, kNotUtf8);
    QString result = text;
    for (QChar& c : result) {
        if (c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            throw HelpFileError(line, kControlCharacter.arg(c.unicode()));
    }
    return result;
}

class Reader
{
public:
    void line(const QString& text, int number)
    {
        number_ = number;
        if (text.startsWith(QLatin1String("@#")))
            return;
        if (text.startsWith(QLatin1String("@@")))
            return bodyLine(text.mid(1));
        if (text.startsWith(QLatin1Char('@')))
            return directive(text.mid(1));
        bodyLine(text);
    }

    std::vector<Topic> finish()
    {
        closeTopic();
        if (topics_.empty())
            throw HelpFileError(1, kNoTopic);
        QHash<QString, int> known;
        for (int i = 0; i < static_cast<int>(topics_.size()); ++i)
            known.insert(topics_[i].context.toLower(), i);
        for (const PendingLink& link : links_)
            if (!known.contains(link.target.toLower()))
                throw HelpFileError(link.line, kUnknownLinkTarget.arg(link.target));
        return std::move(topics_);
    }

private:
    void directive(const QString& text)
    {
        const qsizetype blank = text.indexOf(QLatin1Char(' '));
        const QString name = blank < 0 ? text : text.left(blank);
        const QString argument = blank < 0 ? QString() : text.mid(blank + 1).trimmed();
        if (name == QLatin1String("topic"))
            return startTopic(argument);
        if (name != QLatin1String("title") && name != QLatin1String("keywords"))
            throw HelpFileError(number_, kUnknownDirective.arg(name));
        if (!current_)
            throw HelpFileError(number_, kDirectiveBeforeFirstTopic.arg(name));
        if (name == QLatin1String("title")) {
            if (argument.isEmpty())
                throw HelpFileError(number_, kMissingTitleText);
            if (!current_->title.isEmpty())
                throw HelpFileError(number_, kSecondTitle);
            addCharacters(argument.size());
            current_->title = argument;
            return;
        }
        bool any = false;
        for (const QString& piece : argument.split(QLatin1Char(';'))) {
            const QString keyword = piece.trimmed();
            if (keyword.isEmpty())
                continue;
            any = true;
            // A set, not a search of the list: a topic may carry thousands of keywords.
            if (!keywordKeys_.contains(keyword.toCaseFolded())) {
                addPiece();
                keywordKeys_.insert(keyword.toCaseFolded());
                current_->keywords << keyword;
            }
        }
        if (!any)
            throw HelpFileError(number_, kNoKeywords);
    }

    void startTopic(const QString& context)
    {
        closeTopic();
        if (context.isEmpty())
            throw HelpFileError(number_, kMissingContext);
        if (!isValidContext(context))
            throw HelpFileError(number_, kInvalidContext.arg(context));
        const auto seen = contextLines_.constFind(context.toLower());
        if (seen != contextLines_.constEnd())
            throw HelpFileError(number_, kDuplicateContext.arg(context).arg(*seen));
        contextLines_.insert(context.toLower(), number_);
        addPiece();
        current_ = Topic{};
        current_->context = context;
        current_->line = number_;
        blockOpen_ = false;
        keywordKeys_.clear();
        characters_ = 0;
        markups_ = 0;
    }

    void closeTopic()
    {
        if (!current_)
            return;
        if (current_->title.isEmpty())
            throw HelpFileError(current_->line, kTopicWithoutTitle.arg(current_->context));
        topics_.push_back(std::move(*current_));
        current_.reset();
    }

    void bodyLine(const QString& raw)
    {
        const QString text = raw.trimmed();
        if (!current_) {
            if (!text.isEmpty())
                throw HelpFileError(number_, kBeforeFirstTopic);
            return;
        }
        if (text.isEmpty()) {
            blockOpen_ = false;
            return;
        }
        const bool item = raw.startsWith(QLatin1String("- "));
        addCharacters(text.size());
        std::vector<Span> spans = parseInline(item ? raw.mid(2).trimmed() : text, number_, links_);
        if (item || !blockOpen_) {
            if (current_->body.size() >= kMostTopicBlocks)
                topicTooLarge();
            addPiece();
            current_->body.push_back({item ? Block::Kind::ListItem : Block::Kind::Paragraph, {}});
            blockOpen_ = true;
        } else {
            appendText(current_->body.back().spans, Span::Kind::Text, QStringLiteral(" "));
        }
        auto& target = current_->body.back().spans;
        for (Span& span : spans) {
            if (span.kind != Span::Kind::Text) {
                if (++markups_ > kMostTopicMarkups)
                    topicTooLarge();
                addPiece();
            }
            if (span.kind == Span::Kind::Link)
                target.push_back(std::move(span));
            else
                appendText(target, span.kind, span.text);
        }
    }

    void addCharacters(qsizetype count)
    {
        characters_ += count;
        if (characters_ > kMostTopicCharacters)
            topicTooLarge();
    }
    void addPiece()
    {
        if (++pieces_ > kMostFilePieces)
            throw HelpFileError(number_, kTooLarge);
    }
    [[noreturn]] void topicTooLarge() const
    {
        throw HelpFileError(number_, kTopicTooLarge.arg(current_->context));
    }

    int number_ = 0;
    std::optional<Topic> current_;
    QSet<QString> keywordKeys_; // the current topic's keywords, case-folded
    qsizetype characters_ = 0;  // of the current topic's title and body
    std::size_t markups_ = 0;   // the current topic's emphases and links
    std::size_t pieces_ = 0;    // of the whole file
    bool blockOpen_ = false;
    std::vector<Topic> topics_;
    QHash<QString, int> contextLines_;
    std::vector<PendingLink> links_;
};

// `text` with a zero-width space after every run of kLongestUnbrokenRun characters that has no
// break opportunity of its own.
QString withBreakOpportunities(const QString& text)
{
    QString broken;
    broken.reserve(text.size() + text.size() / kLongestUnbrokenRun);
    int run = 0;
    for (const QChar c : text) {
        broken += c;
        run = c.isSpace() || c == QLatin1Char('-') ? 0 : run + 1;
        if (run == kLongestUnbrokenRun && !c.isHighSurrogate()) {
            broken += QChar(0x200B);
            run = 0;
        }
    }
    return broken;
}

QString spansHtml(const std::vector<Span>& spans)
{
    QString html;
    for (const Span& span : spans) {
        const QString text = withBreakOpportunities(span.text).toHtmlEscaped();
        switch (span.kind) {
        case Span::Kind::Text:
            html += text;
            break;
        case Span::Kind::Emphasis:
            html += QStringLiteral("<b>") + text + QStringLiteral("</b>");
            break;
        case Span::Kind::Link:
            html +=
                QStringLiteral("<a href=\"%1%2\">%3</a>").arg(kLinkScheme, span.target.toHtmlEscaped(), text);
            break;
        }
    }
    return html;
}

} // namespace

HelpFileError::HelpFileError(int line, const QString& problem)
    : platform::Failure(kFileErrorFormat.arg(line).arg(problem).toStdString()), line_(line), problem_(problem)
{
}

bool isValidContext(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                        u == '_' || u == '.' || u == '-';
        if (!ok)
            return false;
    }
    return true;
}

HelpFile HelpFile::parse(std::string_view bytes)
{
    try {
        return parseText(bytes);
    } catch (const std::bad_alloc&) {
        throw platform::Failure(kOutOfMemory.toStdString());
    }
}

HelpFile HelpFile::parseText(std::string_view bytes)
{
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    Reader reader;
    int number = 0;
    while (!bytes.empty()) {
        ++number;
        const std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        reader.line(decodeLine(line, number), number);
    }

    HelpFile file;
    file.topics_ = reader.finish();

    QHash<QString, std::size_t> byKey;
    for (int t = 0; t < static_cast<int>(file.topics_.size()); ++t) {
        for (const QString& keyword : file.topics_[t].keywords) {
            const QString key = keyword.toCaseFolded();
            auto it = byKey.find(key);
            if (it == byKey.end()) {
                it = byKey.insert(key, file.keywords_.size());
                file.keywords_.push_back({keyword, {}});
            }
            file.keywords_[*it].topics.push_back(t);
        }
    }
    QCollator collator(QLocale(QLocale::German, QLocale::Germany));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(
        file.keywords_.begin(), file.keywords_.end(),
        [&](const KeywordEntry& a, const KeywordEntry& b) { return collator(a.keyword, b.keyword); });
    return file;
}

HelpFile HelpFile::load(const QString& path)
{
    platform::InputFile in(path);
    if (in.size() > kMaxFileSize)
        throw platform::Failure(kTooLarge.toStdString());
    std::string bytes;
    char buffer[65536];
    try {
        bytes.reserve(static_cast<std::size_t>(std::max(in.size(), 0LL)));
        while (const std::size_t got = in.read(buffer, sizeof buffer)) {
            bytes.append(buffer, got);
            if (static_cast<long long>(bytes.size()) > kMaxFileSize)
                throw platform::Failure(kTooLarge.toStdString());
        }
    } catch (const std::bad_alloc&) {
        throw platform::Failure(kOutOfMemory.toStdString());
    }
    return parse(bytes);
}

int HelpFile::find(const QString& context) const
{
    for (int i = 0; i < static_cast<int>(topics_.size()); ++i)
        if (topics_[i].context.compare(context, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString HelpFile::html(const Topic& topic)
{
    QString html = QStringLiteral("<h2>") + topic.title.toHtmlEscaped() + QStringLiteral("</h2>\n");
    const auto& body = topic.body;
    const auto isItem = [](const Block& block) { return block.kind == Block::Kind::ListItem; };
    for (auto block = body.begin(); block != body.end();) {
        if (!isItem(*block)) {
            html += QStringLiteral("<p>") + spansHtml(block->spans) + QStringLiteral("</p>\n");
            ++block;
            continue;
        }
        // A list, in pieces of kListItemsPerList items that join without space between them.
        const auto listEnd = std::find_if_not(block, body.end(), isItem);
        for (bool first = true; block != listEnd; first = false) {
            const auto pieceEnd = block + std::min<std::ptrdiff_t>(listEnd - block, kListItemsPerList);
            const bool last = pieceEnd == listEnd;
            html += first && last ? QStringLiteral("<ul>\n")
                    : first       ? QStringLiteral("<ul style=\"margin-bottom:0px\">\n")
                    : last        ? QStringLiteral("<ul style=\"margin-top:0px\">\n")
                                  : QStringLiteral("<ul style=\"margin-top:0px; margin-bottom:0px\">\n");
            for (; block != pieceEnd; ++block)
                html += QStringLiteral("<li>") + spansHtml(block->spans) + QStringLiteral("</li>\n");
            html += QStringLiteral("</ul>\n");
        }
    }
    return html;
}

} // namespace help
