#include "setup/entry/widgets/CustomGridLayout.h"

#include "engine/components/HorizontalLayout.h"
#include "engine/components/Image.h"
#include "engine/core/Element.h"
#include "engine/design/Theme.h"

#include <algorithm>

using namespace engine;

namespace {
constexpr int ONE_ROW_MAX = 4;
constexpr int GRID_MAX = 8;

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

    grid->_horizontalLayoutGroup1 = MakeRow(root, QStringLiteral("_horizontalLayoutGroup1"), grid->spacingX);
    grid->_horizontalLayoutGroup2 = MakeRow(root, QStringLiteral("_horizontalLayoutGroup2"), grid->spacingX);
    grid->PlaceRows(itemSize);
    root->SetActive(true);
    return grid;
}

void CustomGridLayout::OnEnable() {
    CollectItems();
    UpdateGrid();
}

void CustomGridLayout::CollectItems() {
    for (Element* row : {_horizontalLayoutGroup1, _horizontalLayoutGroup2}) {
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

void CustomGridLayout::PlaceRows(Vector2 itemSize) {
    const double band = itemSize.y + marginTop + marginBottom;
    const double rowWidth = ONE_ROW_MAX * itemSize.x + (ONE_ROW_MAX - 1) * spacingX;
    for (Element* row : {_horizontalLayoutGroup1, _horizontalLayoutGroup2}) {
        if (!row) continue;
        row->SetSizeDelta({rowWidth, itemSize.y});
        if (auto* layout = row->GetComponent<HorizontalLayout>()) layout->SetSpacing(spacingX);
    }
    // Each row centred in its band; the bands hang from the top of the root like the panel.
    if (_horizontalLayoutGroup1) _horizontalLayoutGroup1->SetAnchoredPosition({0, -(marginTop + itemSize.y / 2)});
    if (_horizontalLayoutGroup2) _horizontalLayoutGroup2->SetAnchoredPosition({0, -(band + marginTop + itemSize.y / 2)});
}

void CustomGridLayout::UpdateGrid() {
    std::erase_if(items, [](const WeakRef<Element>& item) { return !item; });

    activeItemsList.clear();
    for (const auto& item : items)
        if (item->ActiveSelf()) activeItemsList.push_back(item.Get());
    activeItemCount = int(activeItemsList.size());
    const int count = activeItemCount;

    if (count >= 1) {
        if (_horizontalLayoutGroup1) _horizontalLayoutGroup1->SetActive(true);
        if (_horizontalLayoutGroup2) _horizontalLayoutGroup2->SetActive(count > ONE_ROW_MAX);
    }

    // Background: the first item's size decides, whether or not it is shown.
    if (rectImageBG) {
        if (count == 0 || items.empty()) {
            rectImageBG->SetSizeDelta({0, 0});
        } else if (count <= GRID_MAX) {
            const Vector2 size = items.front()->Size();
            const int columns = count <= ONE_ROW_MAX ? count : (count <= 6 ? 3 : 4);
            const int rows = count <= ONE_ROW_MAX ? 1 : 2;
            const double width = columns * size.x + (columns - 1) * spacingX + marginLeft + marginRight;
            const double height = rows * (size.y + marginTop + marginBottom);
            rectImageBG->SetSizeDelta({width, height});
        }
    }

    if (count == 0 || count > GRID_MAX) return;
    PlaceRows(items.front()->Size());
    const int firstRow = count <= ONE_ROW_MAX ? count : (count <= 6 ? 3 : 4);
    for (int i = 0; i < count; ++i) {
        Element* row = i < firstRow ? _horizontalLayoutGroup1 : _horizontalLayoutGroup2;
        if (row) activeItemsList[i]->SetParent(row, false);
    }
}
