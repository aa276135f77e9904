// The property dialogs of the user-video rows: a video in the upload queue
// (template 281) and an uploaded video (template 282). Both paint the
// title, the file location and the tags themselves, wrap the tags over as
// many lines as they need, and move everything below the tags down with
// them, growing the dialog on its first paint.
#pragma once

#include <vector>

#include "mlc/uservideo/tag_wrap.h"
#include "mlc/uservideo/uploading_item.h"
#include "mlr/system_process_item.h"
#include "platform/framework/framework.h"

inline constexpr plat::fw::UINT kIdDlgPropertyUploading = 281;
inline constexpr plat::fw::UINT kIdDlgPropertyUploaded = 282;
inline constexpr int kIdPropTitle = 222;
inline constexpr int kIdPropFileSize = 223;
inline constexpr int kIdPropLocateFile = 225;
inline constexpr int kIdPropUploadedBytes = 226;
inline constexpr int kIdPropProgress = 227;
inline constexpr int kIdPropUploadTime = 230;
inline constexpr int kIdPropDescription = 231;
inline constexpr int kIdPropPath = 234;
inline constexpr int kIdPropDescriptionLabel = 235;
inline constexpr int kIdPropTags = 236;

// The part both dialogs share: painting, the tags' wrap and the re-layout.
class CDlgUploadPropertyBase : public plat::fw::CDialog {
public:
    // A label changed its size: for the tags label (236), a change of more
    // than one pixel lays the dialog out again.
    void OnLabelSizeChanged(int controlId, int height);

    plat::fw::CRect GetTagsArea() const { return m_rcTags; }

protected:
    CDlgUploadPropertyBase(plat::fw::UINT templateId, plat::fw::CWnd* parent);

    // The texts the dialog paints and shows, from the record copy.
    struct Shown {
        std::u16string title;
        std::u16string filePath;
        std::u16string tags;
        std::u16string description;
    };
    virtual Shown GetShown() const = 0;

    // Steps 4 and 5 of the initialisation both dialogs share.
    void InitTagsAndDescription();
    void OnPaint();
    void OnLocateFile();
    void Relayout();
    DECLARE_MESSAGE_MAP()

private:
    plat::fw::CRect ChildRect(int id) const;

    int m_nTagsHeight = 0;
    plat::fw::CRect m_rcTags{0, 0, 0, 0};
};

class CDlgPropertyUploadedItem : public CDlgUploadPropertyBase {
public:
    explicit CDlgPropertyUploadedItem(plat::fw::CWnd* parent = nullptr);
    tagSystemProcessItem& Item() { return m_Item; }
    BOOL OnInitDialog() override;

protected:
    Shown GetShown() const override;

private:
    tagSystemProcessItem m_Item;
};

class CDlgPropertyUploadingItem : public CDlgUploadPropertyBase {
public:
    explicit CDlgPropertyUploadingItem(plat::fw::CWnd* parent = nullptr);
    tagUploadingItem& Item() { return m_Item; }
    BOOL OnInitDialog() override;

protected:
    Shown GetShown() const override;

private:
    tagUploadingItem m_Item;
};

// "文件大小：%1.1fM", "已经上传：%1.1fM", "上传进度：%1.2f%%" and
// "上传时间：%d-%02d-%02d %02d:%02d" (local time), as the dialogs and the
// list tip show them.
std::u16string FormatMegabytes(const char16_t* label, int64_t bytes);
std::u16string FormatUploadProgress(int64_t uploaded, int64_t fileSize);
std::u16string FormatUploadTime(int64_t timestamp);
