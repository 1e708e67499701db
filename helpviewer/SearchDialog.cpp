/*
 * Lists a HelpFile's keywords, filtered by substring as the filter field changes, and maps each
 * list row back to its keyword entry through shownEntries_. Choosing a keyword accepts the dialog
 * at once when the keyword has one topic, and otherwise fills the topic list, whose items carry
 * file topic indices. acceptTopic stores the chosen index for chosenTopic and accepts. Which
 * button is the default follows the focus, and that decides what Enter does.
 */
#include "helpviewer/SearchDialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace help {
namespace {

const QString kCaption = QStringLiteral("Suchen");
const QString kFilterPrompt = QStringLiteral("&Suchbegriff eingeben oder aus der Liste wählen:");
const QString kListCaption = QStringLiteral("&Themen auflisten");
const QString kTopicsPrompt = QStringLiteral("Gefundene &Themen:");
const QString kGoCaption = QStringLiteral("&Gehe zu");
const QString kCloseCaption = QStringLiteral("Schließen");

} // namespace

// file_ is a reference: the HelpFile must outlive the dialog.
SearchDialog::SearchDialog(const HelpFile& file, QWidget* parent) : QDialog(parent), file_(file)
{
    setWindowTitle(kCaption);
    resize(420, 440);

    auto* layout = new QVBoxLayout(this);
    auto* filterLabel = new QLabel(kFilterPrompt, this);
    filterEdit = new QLineEdit(this);
    filterLabel->setBuddy(filterEdit);
    keywordList = new QListWidget(this);
    listButton = new QPushButton(kListCaption, this);
    auto* topicsLabel = new QLabel(kTopicsPrompt, this);
    topicList = new QListWidget(this);
    topicsLabel->setBuddy(topicList);
    goButton = new QPushButton(kGoCaption, this);
    closeButton = new QPushButton(kCloseCaption, this);

    // Lists on the left, their buttons beside them, both lists equally wide.
    auto* grid = new QGridLayout;
    grid->addWidget(keywordList, 0, 0);
    grid->addWidget(listButton, 0, 1, Qt::AlignTop);
    grid->addWidget(topicsLabel, 1, 0);
    grid->addWidget(topicList, 2, 0);
    auto* topicButtons = new QVBoxLayout;
    topicButtons->addWidget(goButton);
    topicButtons->addWidget(closeButton);
    topicButtons->addStretch();
    grid->addLayout(topicButtons, 2, 1);
    grid->setRowStretch(0, 3);
    grid->setRowStretch(2, 2);
    layout->addWidget(filterLabel);
    layout->addWidget(filterEdit);
    layout->addLayout(grid, 1);

    goButton->setEnabled(false);

    connect(filterEdit, &QLineEdit::textChanged, this, &SearchDialog::applyFilter);
    // Enter goes to the default button only: the field and the lists pass it on to the
    // dialog, so acting on it there as well would take two steps for one key press.
    connect(keywordList, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { chooseKeyword(keywordList->row(item)); });
    connect(listButton, &QPushButton::clicked, this, [this] { chooseKeyword(keywordList->currentRow()); });
    connect(topicList, &QListWidget::itemDoubleClicked, this, [this] { goToSelectedTopic(); });
    // The default button is the one for the list the user works in.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now == topicList && goButton->isEnabled())
            goButton->setDefault(true);
        else if (now == filterEdit || now == keywordList)
            listButton->setDefault(true);
    });
    connect(goButton, &QPushButton::clicked, this, &SearchDialog::goToSelectedTopic);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);

    // An empty filter is contained in every keyword, so the list starts with all of them.
    applyFilter({});
    filterEdit->setFocus();
}

QStringList SearchDialog::shownKeywords() const
{
    QStringList keywords;
    for (int entry : shownEntries_)
        keywords << file_.keywords()[entry].keyword;
    return keywords;
}

void SearchDialog::applyFilter(const QString& text)
{
    // Trimmed and compared without regard to case: "  Datei " matches "Dateien".
    const QString wanted = text.trimmed();
    keywordList->clear();
    shownEntries_.clear();
    // The topic list is cleared on each edit so that it never shows the topics of a keyword that
    // has been filtered away.
    topicList->clear();
    goButton->setEnabled(false);
    const auto& keywords = file_.keywords();
    for (int i = 0; i < static_cast<int>(keywords.size()); ++i) {
        if (keywords[i].keyword.contains(wanted, Qt::CaseInsensitive)) {
            shownEntries_.push_back(i);
            keywordList->addItem(keywords[i].keyword);
        }
    }
    if (!shownEntries_.empty())
        keywordList->setCurrentRow(0);
    listButton->setEnabled(!shownEntries_.empty());
    listButton->setDefault(true);
}

void SearchDialog::chooseKeyword(int row)
{
    // currentRow is -1 when the list is empty; such a row is ignored.
    if (row < 0 || row >= static_cast<int>(shownEntries_.size()))
        return;
    const KeywordEntry& entry = file_.keywords()[shownEntries_[row]];
    // A keyword with a single topic closes the dialog on that topic without showing a topic list.
    if (entry.topics.size() == 1)
        return acceptTopic(entry.topics.front());
    keywordList->setCurrentRow(row);
    showTopicsOf(row);
}

void SearchDialog::showTopicsOf(int row)
{
    topicList->clear();
    const KeywordEntry& entry = file_.keywords()[shownEntries_[row]];
    for (int topic : entry.topics) {
        auto* item = new QListWidgetItem(file_.topics()[topic].title, topicList);
        // Each item stores the file's topic index, which differs from the item's row in the list.
        item->setData(Qt::UserRole, topic);
    }
    topicList->setCurrentRow(0);
    goButton->setEnabled(true);
    goButton->setDefault(true);
    topicList->setFocus();
}

void SearchDialog::goToSelectedTopic()
{
    // With no current item, Go does nothing.
    if (QListWidgetItem* item = topicList->currentItem())
        acceptTopic(item->data(Qt::UserRole).toInt());
}

void SearchDialog::acceptTopic(int topic)
{
    // Set before accepting, so chosenTopic has it when showModal returns.
    chosen_ = topic;

    QDialog::accept();
}

} // namespace help
