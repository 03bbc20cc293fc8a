#include "tests/platform/ui/qt/cut_text.h"
#include "tests/platform/ui/qt/qt_fixture.h"

#include <QAbstractButton>
#include <QAbstractItemDelegate>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTreeWidget>

#include <algorithm>

namespace qttest {

namespace {

// The text of the widget a person reads, when the widget shows one.
QString ShownText(QWidget* w) {
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->text().remove(QLatin1Char('&'));
    if (auto* group = qobject_cast<QGroupBox*>(w))
        return group->title();
    return QString();
}

std::string Size(const QSize& size) {
    return std::to_string(size.width()) + "x" + std::to_string(size.height());
}

} // namespace

std::string CutOff(QWidget* w) {
    // A tab control's labels: its bar shows every tab whole only when the control has its room.
    if (auto* bar = w->findChild<QTabBar*>(QStringLiteral("tabs"), Qt::FindDirectChildrenOnly)) {
        if (bar->count() == 0 || bar->sizeHint().width() <= w->width())
            return {};
        return "the tabs need " + std::to_string(bar->sizeHint().width()) + " pixels but have " +
               std::to_string(w->width());
    }
    QString text = ShownText(w);
    if (text.isEmpty())
        return {};
    QFontMetrics metrics(w->font());
    QSize room = w->size();
    QSize needed;
    if (auto* label = qobject_cast<QLabel*>(w)) {
        // A frame takes its room from the text's.
        room = label->contentsRect().size();
        int flags = static_cast<int>(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        QRect bounds = metrics.boundingRect(QRect(0, 0, room.width(), 100000), flags, text);
        // A wrapping label breaks its lines between words: its widest word must fit.
        int widest = 0;
        for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            widest = std::max(widest, metrics.horizontalAdvance(word));
        needed = QSize(label->wordWrap() ? widest : bounds.width(), bounds.height());
    } else if (qobject_cast<QCheckBox*>(w) != nullptr || qobject_cast<QRadioButton*>(w) != nullptr) {
        // The indicator, the gap after it and the text (the size hint adds a margin beyond that).
        const bool check = qobject_cast<QCheckBox*>(w) != nullptr;
        QStyle* style = w->style();
        const int indicator = style->pixelMetric(
            check ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth, nullptr, w);
        const int gap = style->pixelMetric(
            check ? QStyle::PM_CheckBoxLabelSpacing : QStyle::PM_RadioButtonLabelSpacing, nullptr, w);
        needed = QSize(indicator + gap + metrics.horizontalAdvance(text), metrics.height());
    } else if (qobject_cast<QPushButton*>(w) != nullptr) {
        needed = QSize(metrics.horizontalAdvance(text) + 6, metrics.height());
    } else if (qobject_cast<QGroupBox*>(w) != nullptr) {
        needed = QSize(metrics.horizontalAdvance(text) + 12, metrics.height());
    }
    if (needed.width() <= room.width() && needed.height() <= room.height())
        return {};
    return "\"" + text.toStdString() + "\" needs " + Size(needed) + " pixels but has " + Size(room);
}

std::vector<std::string> ElidedCells(QTreeWidget* view, const std::set<int>& freeText) {
    std::vector<std::string> out;
    QHeaderView* header = view->header();
    QAbstractItemModel* model = view->model();
    for (int c = 0; c < view->columnCount(); ++c) {
        if (view->isColumnHidden(c) || freeText.count(c) != 0)
            continue;
        const int width = view->columnWidth(c);
        const std::string heading = view->headerItem()->text(c).toStdString();
        // The room the header gives a heading, with its margins, as the style measures it.
        if (!view->isHeaderHidden() && header->sectionSizeHint(c) > width)
            out.push_back("the heading \"" + heading + "\" needs " +
                          std::to_string(header->sectionSizeHint(c)) + " pixels but its column has " +
                          std::to_string(width));
        for (int r = 0; r < view->topLevelItemCount(); ++r) {
            QModelIndex index = model->index(r, c);
            // The delegate draws the text in the cell less the style's margins, and elides what
            // is wider; its size hint is the text with those margins (and a check box's room).
            QStyleOptionViewItem option;
            option.initFrom(view);
            option.font = view->font();
            option.fontMetrics = QFontMetrics(view->font());
            option.decorationSize = view->iconSize().isValid() ? view->iconSize() : QSize(16, 16);
            const int needed = view->itemDelegateForIndex(index)->sizeHint(option, index).width();
            if (needed > width)
                out.push_back("\"" + heading + "\" of row " + std::to_string(r) + ", \"" +
                              index.data().toString().toStdString() + "\", needs " + std::to_string(needed) +
                              " pixels but its column has " + std::to_string(width));
        }
    }
    return out;
}

bool ShowsColumnWidths(QTreeWidget* view) {
    const int standard = view->header()->defaultSectionSize();
    for (int c = 0; c + 1 < view->columnCount(); ++c) {
        if (view->columnWidth(c) != standard)
            return true;
    }
    return false;
}

std::vector<std::string> CutTexts(ui::qt::DialogWindow& window) {
    std::vector<std::string> out;
    for (auto [controlId, widget] : qttest::ControlWidgets(window)) {
        if (!widget->isVisibleTo(qttest::Client(window)))
            continue;
        if (std::string why = CutOff(widget); !why.empty())
            out.push_back("control " + std::to_string(controlId) + ": " + why);
    }
    return out;
}

} // namespace qttest
