// A media tree list for the kit's tests: a tree list that answers the
// list services (media_tree_services.h) from plain fields and records what
// the kit asked of it. Its items carry tagMediaItemData records the test
// owns.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "mlr/node_data.h"
#include "mls/treelist/media_tree_services.h"
#include "mls/treelist/tree_list_ctrl.h"

namespace kit_test {

struct ServiceCall {
    std::string name;
    uint32_t command = 0;
    tagTreeListItem* first = nullptr;
    tagTreeListItem* second = nullptr;
    bool operator==(const ServiceCall&) const = default;
};

class CFakeMediaList : public CTreeListCtrl, public IMediaTreeServices {
public:
    std::vector<ServiceCall> calls;
    plat::WString keyword;
    tagTreeListItem* playlists = nullptr;
    uint32_t playMode = 20;
    tagTreeListItem* activePlaylist = nullptr;
    tagTreeListItem* selectedEntry = nullptr;

    // Inserts a row of node `type` (its data kept by the list's fake).
    tagTreeListItem* Add(const char16_t* text, int32_t type, tagTreeListItem* parent,
                         void* record = nullptr) {
        tagMediaItemData& data = data_.emplace_back();
        data.type = type;
        data.record = record;
        return InsertItem(text, &data, parent, nullptr, TRUE, FALSE);
    }

    CTreeListCtrl* GetTreeList() override { return this; }
    void RecalcLayout() override { calls.push_back({"RecalcLayout"}); }
    void OnClick(const char16_t* text1, const char16_t* text2, int32_t value) override {
        calls.push_back({"OnClick:" + std::to_string(text1[0]) + "," + std::to_string(text2[0]) +
                         "," + std::to_string(value)});
    }
    void StopLocalSearch() override { calls.push_back({"StopLocalSearch"}); }
    tagTreeListItem* GetActivePlaylist() override { return activePlaylist; }
    tagTreeListItem* GetSelectedPlaylistEntry() override { return selectedEntry; }
    void OnPlaylistCommand(uint32_t command, tagTreeListItem* target) override {
        calls.push_back({"OnPlaylistCommand", command, target});
    }
    void MoveToPlaylist(tagTreeListItem* entry, tagTreeListItem* playlist) override {
        calls.push_back({"MoveToPlaylist", 0, entry, playlist});
    }
    void MoveToCategory(tagTreeListItem* media, tagTreeListItem* category) override {
        calls.push_back({"MoveToCategory", 0, media, category});
    }
    plat::WString GetSearchKeyword() const override { return keyword; }
    tagTreeListItem* GetPlaylistsNode() const override { return playlists; }
    uint32_t GetPlayMode() const override { return playMode; }

private:
    std::deque<tagMediaItemData> data_;
};

}  // namespace kit_test
