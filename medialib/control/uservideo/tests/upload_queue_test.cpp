// The upload queue: logins, the client's list, adds, polls and the
// commands on queue rows, on the stand-in bus.
#include "branch_fixture.h"

namespace {

// The steps run in order on one branch, and loads_ and unloads_ add up across them, so each row's
// expected counts depend on every step before it.
TEST_F(BranchTest, LoginsDecideWhetherTheClientLoads) {
    const struct {
        const char16_t* user;
        int level;
        int minimum;
        int loads;
        int unloads;
        bool branchGone;
    } steps[] = {
        {u"a1", 0, 0, 1, 0, false},  // first login
        {u"a1", 0, 0, 1, 0, false},  // the same login again changes nothing
        {u"b2", 0, 0, 2, 1, true},   // another user: branch gone, client unloaded and loaded
        {u"", 0, 0, 2, 2, true},     // nobody: nothing loads
        {u"c3", 1, 5, 2, 2, true},   // below the minimum: no client
        {u"c3", 9, 5, 2, 2, true},   // the same user with a higher level: still none
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(plat::Utf16ToUtf8(s.user) + " " + std::to_string(s.level));
        // The minimum level is set before each login; a level below it loads no client, and a
        // higher level for the same user does not load one either.
        branch_->SetUploadMinLevel(s.minimum);
        branch_->OnLogin(s.user, s.level);
        EXPECT_EQ(loads_, s.loads);
        EXPECT_EQ(unloads_, s.unloads);
        // The level is stored even on steps where no client is loaded.
        EXPECT_EQ(branch_->UserLevel(), s.level);
        if (s.branchGone) {
            EXPECT_EQ(branch_->MyUploadsItem(), nullptr);
        }
        // Stands in for the client's loaded notice, which builds the branch; it is sent only while
        // a client was loaded and the branch is expected to exist.
        if (loads_ > 0 && !s.branchGone) {
            branch_->OnClipcoreLoaded();
        }
    }
}

TEST_F(BranchTest, TheBranchIsBuiltOnceWithItsRowsAndButton) {
    branch_->OnLogin(u"u1", 0);
    branch_->OnClipcoreLoaded();
    // The second notice must neither build a second 我的上传 branch nor ask for the list again.
    branch_->OnClipcoreLoaded();  // two quick logins post the message twice
    const auto top = host_.Children(host_.GetRootItem());
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(host_.Text(top[0]), u"我的上传");
    const auto rows = host_.Children(top[0]);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(host_.Text(rows[0]), u"上传视频");
    EXPECT_EQ(host_.Text(rows[1]), u"正在上传");
    EXPECT_EQ(host_.Text(rows[2]), u"已上传");
    EXPECT_EQ(ButtonTexts(rows[0]), std::vector<std::string>{"上传视频"});
    EXPECT_EQ((*host_.GetItemButtons(rows[0]))[0]->nCommandId, 1200u);
    // Each build asked for the list once: a 276-byte type 7, subtype 6.
    access_.WaitIdle();
    // Both notices together sent a single type-7 request: a 276-byte block with subtype 6.
    ASSERT_EQ(CountOfType(client_, 7), 1);
    EXPECT_EQ(client_->Messages()[0].block.size(), 276u);
    EXPECT_EQ(client_->Messages()[0].View().subtype, 6);
}

TEST_F(BranchTest, AFailedInsertStopsTheRowsAfterIt) {
    branch_->OnLogin(u"u1", 0);
    // The third insert (我的上传, 上传视频, then 正在上传) fails, so that row and the 已上传 row after it are
    // never created.
    host_.failInsertNumber = 3;  // "正在上传"
    branch_->OnClipcoreLoaded();
    EXPECT_NE(branch_->MyUploadsItem(), nullptr);
    EXPECT_NE(branch_->UploadVideoItem(), nullptr);
    EXPECT_EQ(branch_->UploadingItem(), nullptr);
    EXPECT_EQ(branch_->UploadedItem(), nullptr);
    access_.WaitIdle();
    EXPECT_EQ(CountOfType(client_, 7), 1);  // the list is still asked for
}

TEST_F(BranchTest, TheClientsListBecomesRowsAndRestartsUploads) {
    LogIn();
    // Although the client answers 5 for b.avi, the checks below show b.avi keeping state 1 and
    // being counted among the three restarted tasks.
    codeByKey[u"C:\\v\\b.avi"] = 5;  // the client refuses one start
    List({Entry(u"C:\\v\\a.avi", 0x1), Entry(u"C:\\v\\b.avi", 0x3), Entry(u"C:\\v\\c.avi", 0x1),
          Entry(u"C:\\v\\p.avi", 0x2), Entry(u"C:\\v\\w.avi", 0x4), Entry(u"C:\\v\\f.avi", 0x20000),
          Entry(u"C:\\v\\n.avi", 0), Entry(u"C:\\v\\z.avi", 0x2, 0, 500),  // size 0: never finished
          Entry(u"C:\\v\\done1.avi", 0, 100, 100, 11), Entry(u"C:\\v\\done2.avi", 0, 50, 70, 12)});
    const struct {
        const char16_t* path;
        int32_t state;
    } expected[] = {{u"C:\\v\\a.avi", 1}, {u"C:\\v\\b.avi", 1}, {u"C:\\v\\c.avi", 1},
                    {u"C:\\v\\p.avi", 3}, {u"C:\\v\\w.avi", 2}, {u"C:\\v\\f.avi", 6},
                    {u"C:\\v\\n.avi", 3}, {u"C:\\v\\z.avi", 3}};
    // Rows appear in list order. Flags 0x1 and 0x3 give state 1, 0x2 and 0 give state 3, 0x4 gives
    // state 2 and 0x20000 gives state 6 with an error text.
    const auto rows = host_.Children(branch_->UploadingItem());
    ASSERT_EQ(rows.size(), std::size(expected));
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(Record(rows[i])->filePath, expected[i].path);
        EXPECT_EQ(Record(rows[i])->state, expected[i].state);
    }
    EXPECT_EQ(Record(rows[5])->errorText, u"检测失败，文件审核未通过");
    // Only the state-1 rows are restarted, each sent as "path:1" in list order.
    EXPECT_EQ(Commands(),
              (std::vector<std::string>{"C:\\v\\a.avi:1", "C:\\v\\b.avi:1", "C:\\v\\c.avi:1"}));
    // The player gets a single text with code 1001 that gives the number of restarted tasks.
    EXPECT_EQ(PlayerTexts(),
              std::vector<std::string>{"1001:已开始自动上传上次退出时未完成的3个任务。"});
    // The two entries carrying ids 11 and 12 go to the uploaded map instead of becoming queue
    // rows.
    EXPECT_EQ(branch_->UploadedMap().size(), 2u);

    // The same list again: no second row, no second start for a path
    // already in the queue.
    List({Entry(u"C:\\v\\a.avi", 0x1)});
    // A path already in the queue gets neither a second row nor a second start when it is listed
    // again.
    EXPECT_EQ(host_.Children(branch_->UploadingItem()).size(), rows.size());
    EXPECT_EQ(Commands().size(), 3u);
}

TEST_F(BranchTest, AnAddBecomesAVerifyingRowOnlyWhenPosted) {
    LogIn();
    auto* info = new tagUploadDialogInfo;
    info->title = u"Holiday";
    info->filePath = u"C:\\v\\h.avi";
    info->fileSize = 300;
    info->text4 = u"sea;sun";
    info->text7 = u"about";
    branch_->OnUploadAdd(info);
    HTREELISTITEM row = Row(u"C:\\v\\h.avi");
    ASSERT_NE(row, nullptr);
    // An add becomes a row in state 5, with text4 as its tags and text7 as its description, and
    // opens the uploading folder.
    EXPECT_EQ(Record(row)->state, 5);
    EXPECT_EQ(Record(row)->tags, u"sea;sun");
    EXPECT_EQ(Record(row)->description, u"about");
    EXPECT_TRUE(host_.IsExpanded(branch_->UploadingItem()));
    access_.WaitIdle();
    // The add was posted as one type-1 message.
    EXPECT_EQ(CountOfType(client_, 1), 1);

    // Without the client the post fails: no row.
    access_.Bus()->lpVtbl->UnregisterModule(access_.Bus(), "orvclipcore");
    info = new tagUploadDialogInfo;
    info->filePath = u"C:\\v\\x.avi";
    branch_->OnUploadAdd(info);
    EXPECT_EQ(Row(u"C:\\v\\x.avi"), nullptr);
}

TEST_F(BranchTest, StateMessagesChangeKnownRowsOnly) {
    LogIn();
    List({Entry(u"C:\\v\\p.avi", 0x2), Entry(u"C:\\v\\w.avi", 0x4)});
    auto* info = new tagUploadDialogInfo;
    info->filePath = u"C:\\v\\h.avi";
    branch_->OnUploadAdd(info);
    // Builds a heap tagUploadState for one key and hands it to OnUploadState.
    const auto state = [&](const char16_t* key, int32_t value, const char16_t* text) {
        auto* message = new tagUploadState;
        message->key = key;
        message->state = value;
        message->message = text;
        branch_->OnUploadState(message);
    };
    // State 0 does not wake a paused row (3), but it turns a verifying row (5) into an uploading
    // one (1) with the pause and delete buttons.
    state(u"C:\\v\\p.avi", 0, u"");  // a paused row stays paused
    EXPECT_EQ(Record(Row(u"C:\\v\\p.avi"))->state, 3);
    state(u"C:\\v\\h.avi", 0, u"");  // verifying becomes uploading
    EXPECT_EQ(Record(Row(u"C:\\v\\h.avi"))->state, 1);
    EXPECT_EQ(ButtonTexts(Row(u"C:\\v\\h.avi")), (std::vector<std::string>{"暂停", "删除"}));
    // State 4 fails the row (6), keeps the message as its error text and swaps in the retry and
    // delete buttons.
    state(u"C:\\v\\w.avi", 4, u"磁盘已满");
    EXPECT_EQ(Record(Row(u"C:\\v\\w.avi"))->state, 6);
    EXPECT_EQ(Record(Row(u"C:\\v\\w.avi"))->errorText, u"磁盘已满");
    EXPECT_EQ(ButtonTexts(Row(u"C:\\v\\w.avi")), (std::vector<std::string>{"重试", "删除"}));
    // A key with no row and a null message both pass without effect.
    state(u"C:\\v\\unknown.avi", 4, u"x");  // ignored
    branch_->OnUploadState(nullptr);
}

TEST_F(BranchTest, ProgressPollsFollowTheRunningRows) {
    LogIn();
    // Code 8 refuses every start, so the rows keep the states they were listed with.
    commandCode = 8;  // starts refused: the rows stay as listed
    List({Entry(u"C:\\v\\a.avi", 0x1, 100, 10, 1), Entry(u"C:\\v\\b.avi", 0x1, 100, 10, 2),
          Entry(u"C:\\v\\c.avi", 0x1, 0, 0, 3), Entry(u"C:\\v\\p.avi", 0x2, 100, 10, 4)});
    // Uploaded bytes equal to the file size finish a.avi, which moves to the uploaded branch under
    // its id 1, taking textA as its key.
    tagUploadProgress finished;
    finished.uploadId = 1;
    finished.uploadedBytes = 100;
    finished.fileSize = 100;
    finished.textA = u"key-a";
    finished.textC = u"line1\nline2";
    progress[u"C:\\v\\a.avi"] = finished;
    tagUploadProgress failed;
    failed.uploadedBytes = 40;
    failed.fileSize = 100;
    failed.failed = 1;
    failed.failureMessage = u"网络错误";
    progress[u"C:\\v\\b.avi"] = failed;
    // A flag word without bit 0 carries no sizes, so c.avi is not treated as finished and stays in
    // state 1.
    tagUploadProgress flagOnly;
    flagOnly.flags = 0;  // a flag word without bit 0: no sizes
    progress[u"C:\\v\\c.avi"] = flagOnly;

    // Collapsed: the timer polls nothing.
    host_.Expand(branch_->UploadingItem(), false, false);
    // With the folder collapsed the timer is still handled and returns true, but no type-5 poll is
    // sent.
    EXPECT_TRUE(branch_->OnTimer(kTimerUploadProgress));
    EXPECT_EQ(CountOfType(client_, 5), 0);

    host_.Expand(branch_->UploadingItem(), true, false);
    host_.hot = Row(u"C:\\v\\a.avi");
    const int refreshes = host_.refreshes;
    branch_->OnTimer(kTimerUploadProgress);
    // One tick asks a.avi, b.avi and c.avi and refreshes once; the paused p.avi is left out.
    EXPECT_EQ(host_.refreshes, refreshes + 1);  // one refresh for the whole tick
    EXPECT_EQ(CountOfType(client_, 5), 3);      // the paused row is not asked
    EXPECT_EQ(Row(u"C:\\v\\a.avi"), nullptr);   // finished: moved
    EXPECT_EQ(host_.hideTips, 1);               // it was the hot row
    ASSERT_EQ(branch_->UploadedMap().count(1), 1u);
    const auto* moved =
        static_cast<tagSystemProcessItem*>(host_.GetItemData(branch_->UploadedMap().at(1))->record);
    EXPECT_EQ(moved->urlKey, u"key-a");
    EXPECT_GT(moved->timestamp, 0);
    EXPECT_TRUE(host_.IsExpanded(branch_->UploadedItem()));
    // The failed flag puts b.avi in state 6 with the failure message and the retry and delete
    // buttons.
    EXPECT_EQ(Record(Row(u"C:\\v\\b.avi"))->state, 6);
    EXPECT_EQ(Record(Row(u"C:\\v\\b.avi"))->errorText, u"网络错误");
    EXPECT_EQ(ButtonTexts(Row(u"C:\\v\\b.avi")), (std::vector<std::string>{"重试", "删除"}));
    EXPECT_EQ(Record(Row(u"C:\\v\\c.avi"))->state, 1);  // not finished

    // A click on the collapsed folder polls before it opens.
    host_.Expand(branch_->UploadingItem(), false, false);
    // Clicking the collapsed uploading folder sends one more poll, bringing the count from 3 to 4.
    branch_->OnRowClick(branch_->UploadingItem());
    EXPECT_EQ(CountOfType(client_, 5), 4);
}

TEST_F(BranchTest, VerificationPollsStoreTheValue) {
    LogIn();
    for (const char16_t* path : {u"C:\\v\\h.avi", u"C:\\v\\g.avi"}) {
        auto* info = new tagUploadDialogInfo;
        info->filePath = path;
        branch_->OnUploadAdd(info);
    }
    tagOptionalTextValue half;
    half.flags = 1;
    half.value = 0.5f;
    verify[u"C:\\v\\h.avi"] = half;
    Record(Row(u"C:\\v\\g.avi"))->verifyProgress = 0.7f;
    // g.avi starts at 0.7, but its answer has no bit 0, so the poll resets its progress to 0 while
    // h.avi takes 0.5; each verifying row gets one type-16 poll.
    verify[u"C:\\v\\g.avi"] = tagOptionalTextValue{};  // no bit 0: no value
    branch_->OnTimer(kTimerUploadVerify);
    EXPECT_FLOAT_EQ(Record(Row(u"C:\\v\\h.avi"))->verifyProgress, 0.5f);
    EXPECT_FLOAT_EQ(Record(Row(u"C:\\v\\g.avi"))->verifyProgress, 0.0f);
    EXPECT_EQ(CountOfType(client_, 16), 2);
}

TEST_F(BranchTest, PauseRetryAndDeleteChangeRowsOnlyOnResultZero) {
    LogIn();
    commandCode = 8;
    List({Entry(u"C:\\v\\a.avi", 0x1), Entry(u"C:\\v\\f.avi", 0x20000)});
    HTREELISTITEM a = Row(u"C:\\v\\a.avi");
    Record(a)->speed = 55;
    const struct {
        std::optional<int32_t> code;
        int32_t state;
    } pauses[] = {{8, 1}, {std::nullopt, 1}, {0, 3}};
    for (const auto& p : pauses) {
        commandCode = p.code;
        branch_->OnUploadMenuCommand(kCmdUploadPause, a);
        EXPECT_EQ(Record(a)->state, p.state);
    }
    // The successful pause zeroes the speed and swaps in the upload and delete buttons.
    EXPECT_EQ(Record(a)->speed, 0);
    EXPECT_EQ(ButtonTexts(a), (std::vector<std::string>{"上传", "删除"}));
    // Retry of a failed row: its reason goes.
    HTREELISTITEM f = Row(u"C:\\v\\f.avi");
    // commandCode is still 0 from the last pause, so the retry of the failed row succeeds: it is
    // sent as command 1, the row returns to state 1 and its error text is cleared.
    branch_->OnUploadMenuCommand(kCmdUploadRetry, f);
    EXPECT_EQ(Record(f)->state, 1);
    EXPECT_EQ(Record(f)->errorText, u"");
    EXPECT_EQ(Commands().back(), "C:\\v\\f.avi:1");

    // Delete: Cancel sends nothing; OK with 8 keeps the row; OK with 0 removes it.
    const size_t sent = Commands().size();
    // Cancel shows the OK/Cancel box with the delete question and sends nothing.
    host_.answers = {plat::ui::IDCANCEL};
    branch_->OnUploadMenuCommand(kCmdUploadDelete, a);
    EXPECT_EQ(Commands().size(), sent);
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_EQ(host_.boxes[0].text, u"确定要删除正在上传中的任务吗?");
    EXPECT_EQ(host_.boxes[0].caption, u"提示");
    EXPECT_EQ(host_.boxes[0].type, plat::ui::MB_OKCANCEL);
    commandCode = 8;
    host_.answers = {plat::ui::IDOK};
    // With OK and result 8 the delete is sent as 32768, but the row stays.
    branch_->OnUploadMenuCommand(kCmdUploadDelete, a);
    EXPECT_EQ(Row(u"C:\\v\\a.avi"), a);
    EXPECT_EQ(Commands().back(), "C:\\v\\a.avi:32768");
    commandCode = 0;
    host_.answers = {plat::ui::IDOK};
    // With OK and result 0 the row is removed, leaving only f.avi under the uploading folder.
    branch_->OnUploadMenuCommand(kCmdUploadDelete, a);
    EXPECT_EQ(Row(u"C:\\v\\a.avi"), nullptr);
    EXPECT_EQ(host_.Children(branch_->UploadingItem()).size(), 1u);
}

TEST_F(BranchTest, DeletingTheOpenedAndPressedRowForgetsIt) {
    LogIn();
    List({Entry(u"C:\\v\\a.avi", 0x2)});
    HTREELISTITEM a = Row(u"C:\\v\\a.avi");
    host_.Expand(branch_->MyUploadsItem(), true, false);
    host_.Expand(branch_->UploadingItem(), true, false);
    branch_->OnRowClick(a);
    // The press makes a.avi the pressed-button item as well as the opened row, so both references
    // must be cleared when it is deleted.
    branch_->PressItemButtons(a, {0, 0});
    EXPECT_EQ(branch_->OpenedUploadRow(), a);
    EXPECT_EQ(branch_->PressedButtonItem(), a);
    host_.answers = {plat::ui::IDOK};
    // After the delete neither reference points at the removed row.
    branch_->DeleteUploadItem(a);
    EXPECT_EQ(branch_->OpenedUploadRow(), nullptr);
    EXPECT_EQ(branch_->PressedButtonItem(), nullptr);
}

}  // namespace
