// CUGCStatic: a static label that tells an observer each time its size
// changes, so a dialog can lay itself out again when a label grows. Without
// an observer it is a plain static label.
#pragma once

#include "platform/framework/fw_controls.h"

class IUGCStaticObserver {
public:
    virtual ~IUGCStaticObserver() = default;
    // The label with control id `id` has a new size.
    virtual void OnUGCStaticSize(unsigned int id) = 0;
};

class CUGCStatic : public plat::fw::CStatic {
public:
    CUGCStatic();
    ~CUGCStatic() override;

    // Not owned; null stops the reports.
    void SetObserver(IUGCStaticObserver* observer) { m_pObserver = observer; }
    IUGCStaticObserver* GetObserver() const { return m_pObserver; }

    // Leaves the window's style as created.
    void PreSubclassWindow() override;

protected:
    void OnSize(unsigned int type, int cx, int cy);

    IUGCStaticObserver* m_pObserver = nullptr;

    DECLARE_MESSAGE_MAP()
};
