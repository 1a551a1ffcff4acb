// CDropListBox: the owner-drawn rows of the language drop-down. The row under the cursor is selected;
// releasing the button over a row posts the choice to the combo box.
#pragma once

#include "install/ui/base/window.h"
#include "install/ui/skin/k_image.h"

#include <string>
#include <vector>

class CDropListBox : public CCustomWindow {
public:
    CDropListBox();
    BOOL Create(HWND parent, const RECT& rect, const std::vector<std::wstring>* items, int rowHeight);
    void SetCurSel(int index);
    int GetCurSel() const { return selected_; }
    void SetTextColor(COLORREF color) { text_ = color; }
    void SetFont(HFONT font) { font_ = font; }
    int TopIndex() const { return top_; }
    void SetTopIndex(int top);
    int VisibleRows() const;
    int Count() const { return items_ ? static_cast<int>(items_->size()) : 0; }
    void SetScrollBar(HWND bar) { bar_ = bar; }
    int RowAt(POINT pt) const; // -1 outside the rows

protected:
    void DoPaint(HDC dc, const RECT& rect) override;

private:
    const std::vector<std::wstring>* items_ = nullptr;
    CkImage selectedRow_, row_;
    int rowHeight_ = 23;
    int selected_ = -1;
    int top_ = 0;
    COLORREF text_ = 0;
    HFONT font_ = nullptr;
    HWND bar_ = nullptr;
};
