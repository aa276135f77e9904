// CDlgUploadSpeedAdjust: the modal "速度调节" dialog (template 283) in
// which the user chooses how fast the client may upload: upload first,
// smart (a hidden choice kept for settings that hold it) or a custom limit
// of 10 to 2048 KB/s. Wrong input keeps the dialog open with a balloon tip
// under the edit box.
#pragma once

#include "mlc/uservideo/ugc_error_info_tip.h"
#include "mlsv/bus/upload_senders.h"

inline constexpr plat::fw::UINT kIdDlgUploadSpeed = 283;
inline constexpr int kIdRadioUploadFirst = 238;
inline constexpr int kIdRadioSmart = 239;
inline constexpr int kIdRadioCustom = 240;
inline constexpr int kIdEditMaxSpeed = 241;
inline constexpr int kIdLabelMaxSpeed = 242;
inline constexpr int kIdLabelSpeedRange = 243;

class CDlgUploadSpeedAdjust : public plat::fw::CDialog {
public:
    explicit CDlgUploadSpeedAdjust(plat::fw::CWnd* parent = nullptr);
    ~CDlgUploadSpeedAdjust() override;

    // Before DoModal: the current setting.
    void SetSpeedSetting(int32_t mode, int32_t speed);
    // After DoModal returned IDOK: the chosen setting.
    void GetSpeedSetting(tagUploadSpeedSetting* setting) const;

    BOOL OnInitDialog() override;
    void OnOK() override;

    // The tip, for tests and the demo.
    CUGCErrorInfoTipWnd& ErrorTip() { return m_ErrorTip; }

protected:
    void OnSize(plat::fw::UINT type, int cx, int cy);
    void OnParentNotify(plat::fw::UINT message, plat::fw::LPARAM lParam);
    void OnDestroy();
    void OnLButtonDown(plat::fw::UINT flags, plat::fw::CPoint point);
    void OnNcLButtonDown(plat::fw::UINT hitTest, plat::fw::CPoint point);
    void UpdateEditState();
    DECLARE_MESSAGE_MAP()

private:
    BOOL ValidateInput();
    void CollectSetting();
    void ShowInputTip(int controlId, const char16_t* text);
    void LayoutControls();
    void SetEditWritable(bool writable);
    int32_t ReadSpeed() const;

    plat::fw::CFont m_Font;
    CUGCErrorInfoTipWnd m_ErrorTip;
    int32_t m_nMinSpeed = 10;
    int32_t m_nMaxSpeed = 2048;
    tagUploadSpeedSetting m_InitSetting{};
    tagUploadSpeedSetting m_ChosenSetting{};
};
