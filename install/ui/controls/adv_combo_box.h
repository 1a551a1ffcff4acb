// CAdvComboBox: the skinned drop-down list of languages (window class "AdvComboBoxCtrl"). It answers
// the usual combo-box messages from its own item list, paints its face from skin images and opens a
// drop-down window on demand. Notifications go to the parent as WM_COMMAND.
#pragma once

#include "common/scope_guards.h"
#include "install/ui/base/window.h"
#include "install/ui/controls/drop_wnd.h"
#include "install/ui/skin/k_image.h"

#include <memory>
#include <string>
#include <vector>

class CAdvComboBox : public CControlBase {
public:
    CAdvComboBox(); // registers the window class the dialog template names
    ~CAdvComboBox() override;
    static const wchar_t kClassName[];

    // Attaches to the dialog item and fills the list from the languages; hides itself with at most one.
    BOOL Attach(int id, HWND parent);
    void SetBackground(const CkImage* background, int x, int y);
    void SetVisibleRows(int rows) { visibleRows_ = rows; }
    void SetTextColor(COLORREF color);

    bool IsDropped() const { return dropped_; }
    CDropWnd* DropWindow() { return drop_.get(); }
    const std::wstring& CurrentText() const { return currentText_; }
    int CurrentIndex() const { return current_; }
    int RowHeight() const { return rowHeight_; }
    // The width the face needs to show its longest item whole.
    int PreferredWidth() const;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void DoPaint(HDC dc, const RECT& rect) override;

private:
    void fillFromLanguages();
    RECT arrowRect() const;
    void notify(int code);
    void open();
    void close(bool afterChoice);
    void choose(int row);
    void wheel(int delta);
    void show(int index);
    LRESULT comboMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool* handled);

    std::vector<std::wstring> items_;
    int current_ = -1;
    std::wstring currentText_;
    bool dropped_ = false;
    std::unique_ptr<CDropWnd> drop_;
    int visibleRows_ = 6;
    CkImage left_, middle_, right_, arrow_;
    guard::Font font_;
    COLORREF text_ = 0;
    const CkImage* background_ = nullptr;
    int bgX_ = 0;
    int bgY_ = 0;
    int wheelSum_ = 0;
    int rowHeight_ = 23;
};
