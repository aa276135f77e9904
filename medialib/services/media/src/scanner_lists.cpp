// The scanner's exclusion lists and the exclusion test.
#include <algorithm>

#include "mlsv/media/disk_media_scanner.h"
#include "mlsv/media/media_files.h"
#include "platform/environment.h"
#include "platform/folders.h"

namespace {

using plat::WString;

// Texts that mark adult content, matched anywhere in a lower-cased path.
// The 85th is an invented name standing for a person's name.
constexpr std::u16string_view kSensitiveWords[] = {
    u"洗手间",        u"化妆间",  u"酒吧", u"宾馆",      u"乳",         u"奶",
    u"无码",          u"小蜜",    u"钢管", u"自慰",      u"强奸",       u"轮奸",
    u"乱伦",          u"人与兽",  u"鸡巴", u"淫母",      u"做爱",       u"作爱",
    u"幼女",          u"处女",    u"女优", u"下半身",    u"屄",         u"肏",
    u"痴汉",          u"大波",    u"丝袜", u"熟女",      u"人妻",       u"有码",
    u"有碼",          u"无碼",    u"無碼", u"中出",      u"潮吹",       u"偷窥",
    u"拳交",          u"肛门",    u"排尿", u"口交",      u"口暴",       u"口爆",
    u"双飞",          u"裸聊",    u"裸陪", u"吹箫",      u"淫乱",       u"美腿",
    u"内射",          u"性爱",    u"制服", u"18p2p",     u"偷拍",       u"护士",
    u"空姐",          u"肉体",    u"性交", u"阴道",      u"生殖器",     u"痴女",
    u"秘书",          u"近亲",    u"受精", u"继母",      u"hardcore",   u"fuck",
    u"blowjob",       u"boob",    u"xxx",  u"porn",      u"cumshot",    u"penthouse",
    u"a4y",           u"mimip2p", u"oned", u"attackers", u"tokoyo hot", u"tokoyo-hot",
    u"东京热",        u"一本道",  u"亚热", u"asain hot", u"summarui",   u"99bb",
    u"velma quorrin", u"h版",     u"vg!_"};
static_assert(std::size(kSensitiveWords) == 87);

WString Lowered(WString text) {
    ToLowerPath(text);
    return text;
}

// The folder a path names up to its last backslash (the whole text without one).
WString UpToLastBackslash(const WString& path) {
    const size_t cut = path.rfind(u'\\');
    return cut == WString::npos ? path : path.substr(0, cut);
}

bool ContainsFrom(const WString& text, std::u16string_view word, size_t cleanLength) {
    // A text found before this start would lie wholly within the clean part.
    const size_t from = cleanLength >= word.size() ? cleanLength - word.size() + 1 : 0;
    return text.find(word, from) != WString::npos;
}

}  // namespace

CDiskMediaScanner::CDiskMediaScanner(IMediaFinderOwner* owner, CDiskMediaFinder* finder)
    : m_pOwner(owner), m_pFinder(finder) {
    InitSensitiveWords();
    InitExcludedFolders();
}

void CDiskMediaScanner::InitSensitiveWords() {
    m_SensitiveWords.assign(std::begin(kSensitiveWords), std::end(kSensitiveWords));
}

void CDiskMediaScanner::InitExcludedFolders() {
    const WString dataFolder = m_pOwner != nullptr ? m_pOwner->GetDataFolder() : WString();
    const WString tmp = plat::GetEnvironmentVariableW(u"TMP").value_or(WString());
    const WString temp = plat::GetEnvironmentVariableW(u"TEMP").value_or(WString());
    m_ExcludedFolders = {
        u"\\local settings",
        Lowered(plat::GetWindowsDirectoryW()),
        Lowered(UpToLastBackslash(dataFolder)),
        u"files\\common files",
        u"\\program files\\",
        u"\\windows\\",
        Lowered(tmp),
    };
    if (temp != tmp) {
        m_ExcludedFolders.push_back(Lowered(temp));
    }
    m_ExcludedFolders.push_back(u"\\temporary internet files");
    // An empty entry (a data folder or variable not set) would match every path.
    std::erase_if(m_ExcludedFolders, [](const WString& folder) { return folder.empty(); });
}

BOOL CDiskMediaScanner::IsExcludedPath(const WString& path) const {
    return ContainsExcludedText(Lowered(path), 0) ? TRUE : FALSE;
}

bool CDiskMediaScanner::ContainsExcludedText(const WString& lowerPath, size_t cleanLength) const {
    for (const WString& folder : m_ExcludedFolders) {
        if (ContainsFrom(lowerPath, folder, cleanLength)) {
            return true;
        }
    }
    for (const WString& word : m_SensitiveWords) {
        if (ContainsFrom(lowerPath, word, cleanLength)) {
            return true;
        }
    }
    return false;
}

CDiskMediaScanner::FolderContext CDiskMediaScanner::ContextOf(const WString& folder) const {
    FolderContext context;
    context.lowerPrefix = Lowered(folder);
    while (!context.lowerPrefix.empty() && context.lowerPrefix.back() == u'\\') {
        context.lowerPrefix.pop_back();
    }
    context.lowerPrefix.push_back(u'\\');
    context.clean = !ContainsExcludedText(context.lowerPrefix, 0);
    return context;
}
