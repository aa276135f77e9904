// The tree list's item store without a window: insertion places, the two
// maps, deletion of whole subtrees, and calls on deleted pointers.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tree_list_fixture.h"

namespace {

using mls_test::CRecordingList;

// Walks from the first child through the next siblings, so the vector lists the children in list
// order. It is empty for a leaf and for anything the list does not know.
std::vector<tagTreeListItem*> ChildrenOf(CTreeListCtrl& list, tagTreeListItem* parent) {
    std::vector<tagTreeListItem*> out;
    for (auto* c = list.GetChildItem(parent); c != nullptr; c = list.GetNextSiblingItem(c)) {
        out.push_back(c);
    }
    return out;
}

TEST(TreeListStore, InsertionPlacesItemsWhereAsked) {
    CRecordingList list;
    int d1 = 0;
    int d2 = 0;
    // An after item into an empty list: nothing, and no map entry.
    tagTreeListItem stranger;
    EXPECT_EQ(list.InsertItem(u"x", &d1, nullptr, &stranger, TRUE, FALSE), nullptr);
    EXPECT_EQ(list.MapSize(), 0u);

    // A null text becomes the empty string, and a new item is 20 high and visible.
    auto* root = list.InsertItem(nullptr, nullptr, nullptr, nullptr, FALSE, FALSE);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(list.GetRootItem(), root);
    EXPECT_EQ(root->strText, u"");
    EXPECT_EQ(root->nHeight, 20);
    EXPECT_TRUE(root->bVisible);
    // Without a parent: under the root. bAppend FALSE goes first, TRUE last,
    // and with an after item the flag is ignored.
    auto* a = list.InsertItem(u"a", &d1, nullptr, nullptr, TRUE, FALSE);
    auto* b = list.InsertItem(u"b", nullptr, root, nullptr, TRUE, FALSE);
    auto* first = list.InsertItem(u"first", nullptr, root, nullptr, FALSE, FALSE);
    auto* afterA = list.InsertItem(u"afterA", &d2, root, a, FALSE, FALSE);
    auto* last = list.InsertItem(u"last", nullptr, root, b, FALSE, FALSE);
    // Trace: b appended gives a, b; first prepended gives first, a, b; afterA after a gives first,
    // a, afterA, b; last after b appends it at the end.
    EXPECT_EQ(ChildrenOf(list, root), (std::vector<tagTreeListItem*>{first, a, afterA, b, last}));
    // Inserting after the old last child moves pLastChild to the new item.
    EXPECT_EQ(root->pLastChild, last);
    EXPECT_EQ(list.GetPrevSiblingItem(a), first);
    EXPECT_EQ(list.GetParentItem(afterA), root);
    // A parent or after item that is not an item of the list fails.
    EXPECT_EQ(list.InsertItem(u"y", nullptr, &stranger, nullptr, TRUE, FALSE), nullptr);
    EXPECT_EQ(list.InsertItem(u"y", nullptr, root, &stranger, TRUE, FALSE), nullptr);
    // Six is the root plus five children. The two rejected inserts added nothing.
    EXPECT_EQ(list.MapSize(), 6u);
    // The record form.
    tagTreeListInsert insert;
    insert.pszText = u"rec";
    insert.pParent = a;
    auto* rec = list.InsertItem(&insert, FALSE);
    EXPECT_EQ(list.GetChildItem(a), rec);
    EXPECT_EQ(rec->strText, u"rec");
}

TEST(TreeListStore, ItemsAreShownInOneGoOnlyWhileNoneChanged) {
    CRecordingList list;
    int d = 0;
    auto* root = list.InsertItem(nullptr, nullptr, nullptr, nullptr, TRUE, FALSE);
    auto* a = list.InsertItem(u"a", nullptr, root, nullptr, TRUE, FALSE);
    auto* b = list.InsertItem(u"b", nullptr, root, nullptr, TRUE, FALSE);
    void* items[] = {a, b};
    // Zero hides and non-zero shows, so a is hidden and b shown.
    const uint8_t visible[] = {0, 1};
    // The count is read just before the call, so the batch applies.
    const uint64_t count = list.GetChangeCount();
    ASSERT_TRUE(list.SetItemsVisible(items, visible, 2, count));
    EXPECT_FALSE(a->bVisible);
    EXPECT_TRUE(b->bVisible);

    const uint8_t hidden[] = {0, 0};
    // Each change raises the change count, so a batch that carries the count from before it is
    // refused whole.
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"an insertion", [&] { list.InsertItem(u"c", nullptr, root, nullptr, TRUE, FALSE); }},
        {"new data", [&] { list.SetItemData(a, &d, FALSE); }},
        {"a deletion", [&] { list.DeleteItem(a, FALSE); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        const uint64_t before = list.GetChangeCount();
        change.make();
        // Only b is offered, to be hidden, and the refusal leaves it visible.
        EXPECT_FALSE(list.SetItemsVisible(items + 1, hidden + 1, 1, before));
        EXPECT_TRUE(b->bVisible) << "nothing changed";
    }
}

TEST(TreeListStore, DataPointersMapToTheLatestItemUntilOneIsDeleted) {
    CRecordingList list;
    int data = 0;
    auto* root = list.InsertItem(u"r", nullptr, nullptr, nullptr, TRUE, FALSE);
    auto* older = list.InsertItem(u"1", &data, root, nullptr, TRUE, FALSE);
    // Both items carry &data, and the map keeps the one inserted later.
    auto* newer = list.InsertItem(u"2", &data, root, nullptr, TRUE, FALSE);
    EXPECT_EQ(list.FindItemByData(&data), newer);
    // An item's own data pointer does not depend on the map.
    EXPECT_EQ(list.GetItemData(older), &data);
    // Deleting either item removes the mapping, whichever item it named.
    EXPECT_TRUE(list.DeleteItem(older, FALSE));
    EXPECT_EQ(list.FindItemByData(&data), nullptr);
    // newer still holds &data even though the map no longer names it.
    EXPECT_EQ(list.GetItemData(newer), &data);

    int other = 0;
    // Re-pointing newer maps &other to it, and &data stays unmapped.
    EXPECT_TRUE(list.SetItemData(newer, &other, FALSE));
    EXPECT_EQ(list.FindItemByData(&other), newer);
    EXPECT_EQ(list.FindItemByData(&data), nullptr);
}

TEST(TreeListStore, DeletingASubtreeClearsMapsSelectionAndButtons) {
    CRecordingList list;
    int data[3] = {};
    auto* root = list.InsertItem(u"r", nullptr, nullptr, nullptr, TRUE, FALSE);
    auto* parent = list.InsertItem(u"p", &data[0], root, nullptr, TRUE, FALSE);
    auto* child = list.InsertItem(u"c", &data[1], parent, nullptr, TRUE, FALSE);
    auto* grandchild = list.InsertItem(u"g", &data[2], child, nullptr, TRUE, FALSE);
    auto* keep = list.InsertItem(u"k", nullptr, root, nullptr, TRUE, FALSE);
    // An item frees its button list with itself (LeakSanitizer checks it).
    auto* buttons = new CTreeListButtons{new tagTreeListButton, nullptr, new tagTreeListButton};
    (*buttons)[0]->strText = u"上传视频";
    EXPECT_TRUE(list.SetItemButtons(grandchild, buttons));
    EXPECT_EQ(list.GetItemButtons(grandchild), buttons);
    // A new button starts enabled, with the value 1.
    EXPECT_EQ((*buttons)[2]->enabled, 1);
    // With FALSE, SelectItem adds to the selection without clearing it. The order here is
    // grandchild, keep, child.
    list.SelectItem(grandchild, FALSE);
    list.SelectItem(keep, FALSE);
    list.SelectItem(child, FALSE);

    // Deleting parent also takes child and grandchild: the map drops from 5 to 2 (root and keep).
    // All three data pointers belonged to those items, and the selection keeps only keep.
    EXPECT_TRUE(list.DeleteItem(parent, FALSE));
    EXPECT_EQ(list.MapSize(), 2u);
    EXPECT_EQ(list.DataMapSize(), 0u);
    EXPECT_EQ(list.GetSelectedItem(), keep);
    EXPECT_EQ(list.GetSelectedItemAt(1), nullptr);
    EXPECT_EQ(ChildrenOf(list, root), std::vector<tagTreeListItem*>{keep});
    // The root's first-child link moves to the next surviving sibling.
    EXPECT_EQ(root->pFirstChild, keep);
}

TEST(TreeListStore, ChildrenAreShownOrHiddenByTheAnswerForTheirData) {
    CRecordingList list;
    int data[3] = {};
    auto* root = list.InsertItem(u"r", nullptr, nullptr, nullptr, TRUE, FALSE);
    auto* shown = list.InsertItem(u"a", &data[0], root, nullptr, TRUE, FALSE);
    auto* hidden = list.InsertItem(u"b", &data[1], root, nullptr, TRUE, FALSE);
    auto* kept = list.InsertItem(u"c", &data[2], root, nullptr, TRUE, FALSE);
    // grandchild shares &data[0] with shown but sits one level lower, so it is never asked.
    auto* grandchild = list.InsertItem(u"d", &data[0], shown, nullptr, TRUE, FALSE);
    // shown and kept start hidden, so the TRUE answer has to show shown again.
    list.SetItemVisible(shown, FALSE, FALSE);
    list.SetItemVisible(kept, FALSE, FALSE);
    std::vector<void*> asked;
    EXPECT_TRUE(list.SetChildrenVisible(root, [&](void* itemData) {
        asked.push_back(itemData);
        // TRUE shows the child, FALSE hides it, and any other value, here -1, leaves it as it was.
        return itemData == &data[0] ? TRUE : itemData == &data[1] ? FALSE : -1;
    }));
    EXPECT_EQ(asked, (std::vector<void*>{&data[0], &data[1], &data[2]}))
        << "children only, in order";
    EXPECT_TRUE(shown->bVisible);
    EXPECT_FALSE(hidden->bVisible);
    EXPECT_FALSE(kept->bVisible) << "another answer leaves the child as it was";
    // The grandchild keeps the visibility it was inserted with.
    EXPECT_TRUE(grandchild->bVisible);
}

TEST(TreeListStore, CallsOnDeletedPointersChangeNothing) {
    CRecordingList list;
    int data = 0;
    auto* root = list.InsertItem(u"r", nullptr, nullptr, nullptr, TRUE, FALSE);
    auto* gone = list.InsertItem(u"g", &data, root, nullptr, TRUE, FALSE);
    // From here on, gone is a freed pointer.
    list.DeleteItem(gone, FALSE);
    // Every call answers NULL, FALSE or 0 without reading the freed item
    // (AddressSanitizer would report a read).
    EXPECT_FALSE(list.DeleteItem(gone, TRUE));
    EXPECT_FALSE(list.SetItemText(gone, u"x", TRUE));
    EXPECT_FALSE(list.SetItemHeight(gone, 5, TRUE));
    EXPECT_FALSE(list.SetItemVisible(gone, FALSE, TRUE));
    EXPECT_FALSE(list.SetChildrenVisible(gone, [](void*) {
        ADD_FAILURE() << "no child of a deleted item is offered";
        return FALSE;
    }));
    EXPECT_FALSE(list.SetItemData(gone, &data, TRUE));
    EXPECT_FALSE(list.SetItemButtons(gone, nullptr));
    EXPECT_FALSE(list.Expand(gone, TRUE));
    EXPECT_FALSE(list.Collapse(gone, TRUE));
    EXPECT_FALSE(list.IsItemExpanded(gone));
    EXPECT_FALSE(list.IsItemSelected(gone));
    EXPECT_FALSE(list.IsValidItem(gone));
    EXPECT_FALSE(list.IsItemInView(gone));
    EXPECT_EQ(list.GetItemData(gone), nullptr);
    EXPECT_EQ(list.GetItemButtons(gone), nullptr);
    EXPECT_EQ(list.GetParentItem(gone), nullptr);
    EXPECT_EQ(list.GetChildItem(gone), nullptr);
    EXPECT_EQ(list.GetNextSiblingItem(gone), nullptr);
    EXPECT_EQ(list.GetPrevSiblingItem(gone), nullptr);
    EXPECT_EQ(list.GetLastVisibleChild(gone), nullptr);
    EXPECT_EQ(list.InsertItem(u"x", nullptr, gone, nullptr, TRUE, FALSE), nullptr);
    // SelectItem returns nothing, so the selection is checked afterwards and stays empty.
    list.SelectItem(gone, TRUE);
    EXPECT_EQ(list.GetSelectedItem(), nullptr);
    // The rect starts non-zero, so the zero sum shows that a failed GetItemRect clears it.
    RECT rect{1, 2, 3, 4};
    EXPECT_FALSE(list.GetItemRect(gone, &rect));
    EXPECT_EQ(rect.left + rect.top + rect.right + rect.bottom, 0);
}

TEST(TreeListStore, DeletingTheRootEmptiesTheTreeAndTheNextInsertMakesANewOne) {
    CRecordingList list;
    auto* root = list.InsertItem(u"r", nullptr, nullptr, nullptr, TRUE, FALSE);
    // With no parent, c goes under the root.
    list.InsertItem(u"c", nullptr, nullptr, nullptr, TRUE, FALSE);
    // Deleting the root removes the whole tree, and the map drops to zero.
    EXPECT_TRUE(list.DeleteItem(root, FALSE));
    EXPECT_EQ(list.GetRootItem(), nullptr);
    EXPECT_EQ(list.MapSize(), 0u);
    // Once the tree is empty, an insert with no parent makes a new root that has no parent itself.
    auto* again = list.InsertItem(u"r2", nullptr, nullptr, nullptr, TRUE, FALSE);
    EXPECT_EQ(list.GetRootItem(), again);
    EXPECT_EQ(list.GetParentItem(again), nullptr);
    // DeleteAllItems also resets a tree that holds only a root.
    list.DeleteAllItems();
    EXPECT_EQ(list.GetRootItem(), nullptr);
    EXPECT_EQ(list.MapSize(), 0u);
}

}  // namespace
