/*
 * Spreads the visible items over up to three rows and sizes a panel behind them. Enabling the grid
 * first gathers the rows' children into `items`, then runs UpdateGrid, which drops destroyed
 * items, counts the active ones and moves them to their rows. The counting methods hold the
 * arithmetic for both UpdateGrid and BackgroundSizeFor, so a size asked for in advance agrees with
 * the one applied, as long as the item size and settings stay the same.
 */
#include "setup/entry/widgets/CustomGridLayout.h"

#include "engine/components/HorizontalLayout.h"
#include "engine/components/Image.h"
#include "engine/core/Element.h"
#include "engine/design/Theme.h"

#include <algorithm>

using namespace engine;

namespace {
// The pivot is the row's middle while the anchor is the root's top centre, so the y that PlaceRows
// sets is the distance from the root's top to the row's centre line.
Element* MakeRow(Element* root, const QString& name, double spacing) {
    Element* row = root->AddChild(name);
    row->SetAnchor({0.5, 1});
    row->SetPivot({0.5, 0.5});
    auto* layout = row->AddComponent<HorizontalLayout>();
    layout->SetSpacing(spacing);
    layout->SetChildAlignment(TextAnchor::MiddleCenter);
    return row;
}
} // namespace

CustomGridLayout* CustomGridLayout::Create(Element* parent, const QString& name, Vector2 itemSize) {
    Element* root = parent->AddChild(name);
    root->SetActive(false); // OnEnable runs once the rows exist
    auto* grid = root->AddComponent<CustomGridLayout>();
    grid->_designItemSize = itemSize;

    grid->rectImageBG = root->AddChild(QStringLiteral("rectImageBG"));
    grid->rectImageBG->SetAnchor({0.5, 1});
    grid->rectImageBG->SetPivot({0.5, 1});
    grid->rectImageBG->SetSizeDelta({0, 0});
    auto* bg = grid->rectImageBG->AddComponent<Image>();
    bg->SetCornerRadius(design::radius::card);
    bg->SetColor(design::veil);
    bg->SetRaycastTarget(false);

    for (int r = 0; r < MAX_ROWS; ++r)
        grid->_rows[size_t(r)] = MakeRow(root, QStringLiteral("_horizontalLayoutGroup%1").arg(r + 1), grid->spacingX);
    grid->_horizontalLayoutGroup1 = grid->_rows[0];
    grid->_horizontalLayoutGroup2 = grid->_rows[1];
    grid->_horizontalLayoutGroup3 = grid->_rows[2];
    grid->PlaceRows(itemSize);
    root->SetActive(true);
    return grid;
}

void CustomGridLayout::OnEnable() {
    CollectItems();
    UpdateGrid();
}

// Adds only children not yet known: items stay in the rows between openings, and without the check
// each opening would list them again and count them twice.
void CustomGridLayout::CollectItems() {
    for (Element* row : _rows) {
        if (!row) continue;
        for (int i = 0; i < row->ChildCount(); ++i) {
            Element* child = row->Child(i);
            const bool known = std::any_of(items.begin(), items.end(),
                                           [child](const WeakRef<Element>& item) { return item.Get() == child; });
            if (!known) items.emplace_back(child);
        }
    }
}

double CustomGridLayout::RowBandHeight() const { return ItemSize().y + marginTop + marginBottom; }

Vector2 CustomGridLayout::ItemSize() const {
    for (const auto& item : items)
        if (Element* e = item.Get()) return e->Size();
    return _designItemSize;
}

// Rounds up: 5 items in 4 columns give (5 + 3) / 4 = 2 rows. At least one column is assumed, so a
// `maxColumns` of 0 cannot divide by zero.
int CustomGridLayout::RowsFor(int count) const {
    if (count <= 0) return 0;
    const int columns = std::max(1, maxColumns);
    return std::min(MAX_ROWS, (count + columns - 1) / columns);
}

// 11 items make 3 rows: 11 / 3 = 3 with 2 left over, so the rows hold 4, 4 and 3. The range check
// also catches a count of 0, where `rows` is 0 and the division must not be reached.
int CustomGridLayout::ItemsInRow(int count, int row) const {
    const int rows = RowsFor(count);
    if (row < 0 || row >= rows) return 0;
    // Even shares; the upper rows take what does not divide.
    return count / rows + (row < count % rows ? 1 : 0);
}

Vector2 CustomGridLayout::BackgroundSizeFor(int count) const {
    if (count <= 0) return {0, 0};
    const Vector2 size = ItemSize();
    const int rows = RowsFor(count);
    // Row 0 is never shorter than the others, so it sets the width. Five items of 240 by 240 with
    // the default margins: 3 * 240 + 2 * 20 + 100 = 860 wide, 2 * 340 = 680 high.
    const int columns = ItemsInRow(count, 0);
    return {columns * size.x + (columns - 1) * spacingX + marginLeft + marginRight,
            rows * (size.y + marginTop + marginBottom)};
}

void CustomGridLayout::PlaceRows(Vector2 itemSize) {
    const double band = itemSize.y + marginTop + marginBottom;
    const int columns = std::max(1, maxColumns);
    // Each row is as wide as a full one, 4 * 240 + 3 * 20 = 1020 by default; the centred layout
    // places fewer items in its middle.
    const double rowWidth = columns * itemSize.x + (columns - 1) * spacingX;
    // Each row centred in its band; the bands hang from the top of the root like the panel.
    for (int r = 0; r < MAX_ROWS; ++r) {
        Element* row = _rows[size_t(r)];
        if (!row) continue;
        row->SetSizeDelta({rowWidth, itemSize.y});
        if (auto* layout = row->GetComponent<HorizontalLayout>()) layout->SetSpacing(spacingX);
        // For items 240 high a band is 340, so the second row's centre is at -(340 + 50 + 120) =
        // -510.
        row->SetAnchoredPosition({0, -(r * band + marginTop + itemSize.y / 2)});
    }
}

void CustomGridLayout::UpdateGrid() {
    // Has to come first: the loop below and `items.front()` use the items without checking that
    // they still exist.
    std::erase_if(items, [](const WeakRef<Element>& item) { return !item; });

    activeItemsList.clear();
    for (const auto& item : items)
        if (item->ActiveSelf()) activeItemsList.push_back(item.Get());
    activeItemCount = int(activeItemsList.size());
    const int count = activeItemCount;
    const bool fits = count <= Capacity();

    if (count >= 1) {
        // Beyond the capacity the rows in use stay as they are: nothing is placed either.
        const int rows = fits ? RowsFor(count) : MAX_ROWS;
        for (int r = 0; r < MAX_ROWS; ++r)
            if (_rows[size_t(r)]) _rows[size_t(r)]->SetActive(r < rows);
    }

    // Background: the first item's size decides, whether or not it is shown.
    if (rectImageBG) {
        if (count == 0 || items.empty()) rectImageBG->SetSizeDelta({0, 0});
        else if (fits) rectImageBG->SetSizeDelta(BackgroundSizeFor(count));
    }

    // Past the capacity (12 by default) the panel keeps its last size and the items their rows.
    // Beyond this point there is at least one item, which `items.front()` relies on.
    if (count == 0 || !fits) return;
    PlaceRows(items.front()->Size());
    int next = 0;
    for (int r = 0; r < RowsFor(count); ++r)
        for (int k = 0; k < ItemsInRow(count, r); ++k) activeItemsList[size_t(next++)]->SetParent(_rows[size_t(r)], false);
}
