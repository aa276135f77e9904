// Stand-in skin pictures of the upload error tip, in their real sizes: the
// 18 x 30 pointer part with a transparent (all-zero) lower-left corner, the
// 1 x 25 body, the 3 x 25 right edge and the 14 x 15 icon.
#pragma once

#include <map>
#include <vector>

#include "mlc/uservideo/ugc_error_info_tip.h"
#include "platform/ui/gdi/handles.h"

class TipImages {
public:
    TipImages() {
        Make(kTipImagePointer, 18, 30, 0xFFF4F0D8u, true);
        Make(kTipImageBody, 1, 25, 0xFFF4F0D8u, false);
        Make(kTipImageRight, 3, 25, 0xFFA09070u, false);
        Make(kTipImageIcon, 14, 15, 0xFFD03020u, false);
    }
    ~TipImages() {
        for (auto& [id, bitmap] : images_) {
            plat::ui::DeleteObject(bitmap);
        }
    }
    TipImages(const TipImages&) = delete;
    TipImages& operator=(const TipImages&) = delete;

    void Install() {
        CUGCErrorInfoTipWnd::SetImageSource([this](int id) -> plat::ui::HBITMAP {
            const auto it = images_.find(id);
            return it == images_.end() ? nullptr : it->second;
        });
    }
    void Remove(int id) {
        plat::ui::DeleteObject(images_[id]);
        images_.erase(id);
    }

private:
    void Make(int id, int width, int height, uint32_t colour, bool pointer) {
        std::vector<uint32_t> pixels(static_cast<size_t>(width * height), colour);
        if (pointer) {
            // Above the body (rows 0-4) only the pointer's left triangle; the
            // lower-left corner stays transparent.
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    const bool outside = (y < 5 && x > 10 - 2 * y + 8) || (y > 26 && x < 3);
                    if (outside) {
                        pixels[static_cast<size_t>(y * width + x)] = 0;
                    }
                }
            }
        }
        images_[id] = plat::ui::CreateBitmap(width, height, 1, 32, pixels.data());
    }

    std::map<int, plat::ui::HBITMAP> images_;
};
