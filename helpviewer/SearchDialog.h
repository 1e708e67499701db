#pragma once
// The search dialog: every keyword of the help file in a list that a filter field narrows;
// choosing a keyword shows its topic, or lists its topics when several carry it.

#include "helpviewer/HelpFile.h"

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace help {

class SearchDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SearchDialog(const HelpFile& file, QWidget* parent = nullptr);

    QLineEdit* filterEdit;
    QListWidget* keywordList;
    QPushButton* listButton;
    QListWidget* topicList;
    QPushButton* goButton;
    QPushButton* closeButton;

    // The keywords the list shows now, in order.
    QStringList shownKeywords() const;
    // Chooses the keyword in `row` of the list, as a double click does: with one topic the
    // dialog closes on it, with several the topic list offers them.
    void chooseKeyword(int row);
    // The topic (index into the file) chosen when the dialog was accepted, else -1.
    int chosenTopic() const { return chosen_; }

private:
    void applyFilter(const QString& text);
    void showTopicsOf(int row);
    void goToSelectedTopic();
    void acceptTopic(int topic);

    const HelpFile& file_;
    std::vector<int> shownEntries_; // index into file_.keywords() of each list row
    int chosen_ = -1;
};

} // namespace help
