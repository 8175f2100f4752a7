// The operating system's file store under any names: the input makes the entries of a scratch
// folder (files, links, directories, named pipes), then opens names, renames and removes entries.
// Every open is compared with a model of the look-up: the exact name first, then the remembered
// answer while it still opens, then the one entry that matches regardless of case. Whatever the
// input, an open gives only a regular file of the folder, with its contents, and never the file
// that sits just outside it; a refusal says why.
#include "backends/files/files_posix.h"
#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int MaxEntries = 8;
constexpr int MaxActions = 32;
// Resolve follows eight links and answers ELOOP at a ninth, which also ends a link that leads back
// to itself.
constexpr int MaxLinkHops = 8;
const std::string Secret = "secret.bmp";
const std::string SecretBytes = "outside the folder";

// The scratch folder: the current directory is its "inside"; the secret file lies next to it.
struct Scratch {
    fs::path Root;
    fs::path Inside;
    // An opened file is compared by inode, so the secret is recognised by whatever path it was
    // reached.
    ino_t SecretInode = 0;
};

void RemoveScratch();

// Made once and never destroyed, so that it is still there when the program ends and removes it.
Scratch& Folder() {
    static Scratch* const scratch = [] {
        auto* made = new Scratch;
        std::string pattern = (fs::temp_directory_path() / "ufo-fuzz-names-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("posix_names: mkdtemp");
            std::abort();
        }
        made->Root = pattern;
        made->Inside = made->Root / "inside";
        FILE* secret = std::fopen((made->Root / Secret).c_str(), "wb");
        std::fwrite(SecretBytes.data(), 1, SecretBytes.size(), secret);
        std::fclose(secret);
        struct stat info {};
        stat((made->Root / Secret).c_str(), &info);
        made->SecretInode = info.st_ino;
        std::atexit(RemoveScratch);
        return made;
    }();
    return *scratch;
}

// Steps out of the folder before deleting it. Errors go into a code instead of an exception, since
// this also runs at program exit.
void RemoveScratch() {
    std::error_code ignored;
    fs::current_path(fs::temp_directory_path(), ignored);
    fs::remove_all(Folder().Root, ignored);
}

struct Input {
    const std::uint8_t* Data;
    std::size_t Size;
    std::size_t At = 0;
    bool Ended() const { return At >= Size; }
    // Past the end the input reads as zeros, so a short input still decodes to something definite;
    // Bytes stops there and gives fewer bytes than asked.
    std::uint8_t Byte() { return At < Size ? Data[At++] : 0; }
    std::string Bytes(std::size_t count) {
        std::string bytes;
        while (count-- > 0 && !Ended())
            bytes += static_cast<char>(Byte());
        return bytes;
    }
};

enum class Kind { Regular, Link, Directory, Pipe };

struct Entry {
    std::string Name;
    Kind Type;
    std::string Contents; // a regular file's bytes, or a link's target
    // Taken with lstat, so a link has its own inode here and not its target's. Renaming leaves it
    // unchanged.
    ino_t Inode;
};

// Folds only the ASCII letters, 'A' (65) + 32 giving 'a' (97); bytes above 127 must be equal as
// they stand.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i]);
        const unsigned char y = static_cast<unsigned char>(b[i]);
        if ((x >= 'A' && x <= 'Z' ? x + 32 : x) != (y >= 'A' && y <= 'Z' ? y + 32 : y)) return false;
    }
    return true;
}

// A single path component that stays in the folder. A zero byte is refused because it would cut
// the name short as a C string.
bool IsPlain(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find('\0') == std::string::npos &&
           name != "." && name != "..";
}

// Bit i % 8 of the mask decides for letter i: mask 5 has bits 0 and 2, so "abcdefghi" becomes
// "AbCdefghI". Both tests look at the letter as it was, so the second does not undo the first.
std::string FlipCase(std::string name, std::uint8_t mask) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char ch = name[i];
        if ((mask >> (i % 8) & 1) == 0) continue;
        if (ch >= 'a' && ch <= 'z') name[i] = static_cast<char>(ch - 32);
        if (ch >= 'A' && ch <= 'Z') name[i] = static_cast<char>(ch + 32);
    }
    return name;
}

// What an open should give. Uncertain when a link leads somewhere the model does not follow
// (another directory, an absolute path), where the two store paths may differ.
struct Expected {
    bool Uncertain = false;
    int Error = 0;
    // Points into Model::Entries and is compared by address, so it holds only until the entries
    // change.
    const Entry* File = nullptr;
    const char* Reason = nullptr; // a part of the diagnostic, when the error is not 0
};

class Model {
  public:
    std::vector<Entry> Entries;
    // From the name asked to the entry name that matched it. Renames and removals leave it alone,
    // so an answer can be stale and Open tries it again before using it.
    std::map<std::string, std::string> Answers;

    const Entry* Find(const std::string& name) const {
        for (const Entry& entry : Entries)
            if (entry.Name == name) return &entry;
        return nullptr;
    }

    // Follows links by name within the folder. A link whose target is missing gives ENOENT, the
    // same as a missing name, and so lets Open go on to the search regardless of case.
    Expected Resolve(const std::string& name, int hops = 0) const {
        Expected expected;
        const Entry* entry = Find(name);
        if (entry == nullptr) return {false, ENOENT, nullptr, "no such file in the current directory"};
        switch (entry->Type) {
        case Kind::Regular:
            expected.File = entry;
            return expected;
        case Kind::Directory:
            return {false, EISDIR, nullptr, "a directory, not a regular file"};
        case Kind::Pipe:
            return {false, EACCES, nullptr, "a named pipe, not a regular file"};
        case Kind::Link:
            if (!IsPlain(entry->Contents)) {
                expected.Uncertain = true;
                return expected;
            }
            // The empty reason is found in any text, so only the error number is compared here.
            if (hops == MaxLinkHops) return {false, ELOOP, nullptr, ""};
            return Resolve(entry->Contents, hops + 1);
        }
        return expected;
    }

    Expected Open(const std::string& asked) {
        if (!IsPlain(asked)) return {false, ENOENT, nullptr, "no such file in the current directory"};
        Expected exact = Resolve(asked);
        // Only ENOENT goes on to the other spellings: a directory or pipe of the exact name
        // settles the outcome even if a regular file matches in another case.
        if (exact.Uncertain || exact.Error != ENOENT) return exact;
        const auto remembered = Answers.find(asked);
        if (remembered != Answers.end()) {
            const Expected again = Resolve(remembered->second);
            if (again.Uncertain || again.Error == 0) return again;
            // After "a.bmp" is renamed "A.bmp", an answer of "a.bmp" no longer resolves; it is
            // dropped and the search below finds the new spelling.
            Answers.erase(remembered);
        }
        // Entries are counted by name, whatever their type. A dead link "a" beside a file "A"
        // makes two matches for "a", and the open is refused.
        std::vector<const Entry*> matches;
        for (const Entry& entry : Entries)
            if (SameIgnoringCase(entry.Name, asked)) matches.push_back(&entry);
        if (matches.empty()) return exact;
        if (matches.size() > 1)
            return {false, ENOENT, nullptr,
                    matches.size() == 2 ? "two files match regardless of case"
                                        : "files match regardless of case"};
        const Expected found = Resolve(matches[0]->Name);
        // Only a successful look-up is remembered; a refused name is searched for again the next
        // time.
        if (found.Error == 0 && !found.Uncertain) Answers[asked] = matches[0]->Name;
        return found;
    }
};

[[noreturn]] void Fail(const char* what, const std::string& name, int error) {
    std::fprintf(stderr, "posix_names: %s (name \"", what);
    for (char ch : name)
        std::fprintf(stderr, ch >= ' ' && ch < 127 ? "%c" : "\\x%02x", static_cast<unsigned char>(ch));
    std::fprintf(stderr, "\", error %d)\n", error);
    // abort does not run the atexit handlers, so the folder is removed here.
    RemoveScratch();
    std::abort();
}

ino_t InodeOf(const std::string& name) {
    struct stat info {};
    return lstat(name.c_str(), &info) == 0 ? info.st_ino : 0;
}

bool Make(Entry& entry) {
    const char* name = entry.Name.c_str();
    bool made = false;
    switch (entry.Type) {
    case Kind::Regular: {
        // O_EXCL fails on a name that is already there, as on a file system that ignores case,
        // instead of opening that file; the entry then stays out of the model.
        const int descriptor = open(name, O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (descriptor < 0) return false;
        made = write(descriptor, entry.Contents.data(), entry.Contents.size()) ==
               static_cast<ssize_t>(entry.Contents.size());
        close(descriptor);
        break;
    }
    case Kind::Link:
        made = symlink(entry.Contents.c_str(), name) == 0;
        break;
    case Kind::Directory:
        made = mkdir(name, 0700) == 0;
        break;
    case Kind::Pipe:
        made = mkfifo(name, 0600) == 0;
        break;
    }
    entry.Inode = InodeOf(entry.Name);
    return made;
}

// The first two targets reach for the secret file by a relative and an absolute path. Both contain
// a slash, so the model calls them uncertain and CheckOpen falls back on the checks that need no
// model.
std::string LinkTarget(Input& input, const Model& model) {
    switch (input.Byte() % 4) {
    case 0:
        return "../" + Secret;
    case 1:
        return (Folder().Root / Secret).string();
    case 2:
        if (!model.Entries.empty()) return model.Entries[input.Byte() % model.Entries.size()].Name;
        [[fallthrough]];
    default: {
        std::string target = input.Bytes(input.Byte() % 24);
        // symlink takes a C string and refuses an empty one. Without these two steps the model's
        // target could differ from the link on disk.
        target.erase(std::remove(target.begin(), target.end(), '\0'), target.end());
        return target.empty() ? "x" : target;
    }
    }
}

// Opens the name and compares the outcome with the model; gives false once the model cannot
// tell the outcome any more.
bool CheckOpen(const std::string& asked, Model& model, bool certain) {
    // After an uncertain open the store may remember an answer the model lacks, so from then on
    // the model is not asked.
    const Expected expected = certain ? model.Open(asked) : Expected{true};
    GameFile file;
    const int error = FileOpen(file, MakeText(asked));
    if (error == 0) {
        struct stat info {};
        // Asks about the open handle and not the name, so it judges the file really reached,
        // through links too.
        if (fstat(file.Handle, &info) != 0 || !S_ISREG(info.st_mode))
            Fail("opened what is no regular file", asked, 0);
        if (info.st_ino == Folder().SecretInode) Fail("opened the file outside the folder", asked, 0);
        const Entry* entry = nullptr;
        // Only regular entries are candidates: a file opened through a link must turn out to be
        // the link's target.
        for (const Entry& candidate : model.Entries)
            if (candidate.Type == Kind::Regular && candidate.Inode == info.st_ino) entry = &candidate;
        if (entry == nullptr) Fail("opened a file the folder does not hold", asked, 0);
        std::string bytes;
        std::uint8_t byte = 0;
        int read = 0;
        // Reads byte by byte until an error. That must be ReadPastEnd, and the bytes before it
        // exactly the entry's contents.
        while ((read = FileRead(file, byte)) == 0)
            bytes += static_cast<char>(byte);
        if (read != ReadPastEnd || bytes != entry->Contents)
            Fail("read other bytes than the file's", asked, read);
        if (FileClose(file) != 0) Fail("could not close", asked, 0);
        if (!expected.Uncertain && (expected.Error != 0 || expected.File != entry))
            Fail("opened another file than the model", asked, expected.Error);
    } else {
        const std::string detail = FileErrorDetail(file, "open", error);
        // A refusal needs a reason even where the model is uncertain.
        if (detail.empty()) Fail("a refusal without a reason", asked, error);
        if (!expected.Uncertain) {
            if (expected.Error != error) Fail("refused with another number than the model", asked, error);
            if (detail.find(expected.Reason) == std::string::npos)
                Fail("refused for another reason", asked, error);
        }
    }
    return !expected.Uncertain;
}

// Runs the input inside the scratch folder and comes back, so that the fuzzer's own relative
// paths keep their meaning.
int RunInput(const std::uint8_t* data, std::size_t size);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Opened once, before the first change of directory, so that fchdir can return there after
    // each input.
    static const int home = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Scratch& scratch = Folder();
    std::error_code ignored;
    fs::remove_all(scratch.Inside, ignored);
    fs::create_directory(scratch.Inside);
    fs::current_path(scratch.Inside);
    // The new model starts without answers, so the store must forget those of the previous input
    // as well.
    ForgetFolderAnswers();
    FileCalls = {};
    const int result = RunInput(data, size);
    if (home < 0 || fchdir(home) != 0) fs::current_path(fs::temp_directory_path(), ignored);
    return result;
}

namespace {

// Builds the entries first, then acts on them. The bytes 1, 0, 2, "abc", 2, "hi" make one entry (1
// % 9), regular (0 % 4), with a name of 1 + 2 bytes, "abc", and the contents "hi".
int RunInput(const std::uint8_t* data, std::size_t size) {

    Input input{data, size};
    Model model;
    const int entries = input.Byte() % (MaxEntries + 1);
    for (int i = 0; i < entries && !input.Ended(); ++i) {
        Entry entry{};
        entry.Type = static_cast<Kind>(input.Byte() % 4);
        entry.Name = input.Bytes(1 + input.Byte() % 24);
        // Slashes and zero bytes are dropped instead of spoiling the name: "a/b" becomes "ab".
        entry.Name.erase(std::remove_if(entry.Name.begin(), entry.Name.end(),
                                        [](char ch) { return ch == '/' || ch == '\0'; }),
                         entry.Name.end());
        // An unusable or repeated name is skipped but still counts as a turn, so the folder may
        // hold fewer entries than the input asked for.
        if (!IsPlain(entry.Name) || model.Find(entry.Name) != nullptr) continue;
        if (entry.Type == Kind::Regular) entry.Contents = input.Bytes(input.Byte() % 16);
        if (entry.Type == Kind::Link) entry.Contents = LinkTarget(input, model);
        if (Make(entry)) model.Entries.push_back(entry);
    }

    bool certain = true;
    for (int action = 0; action < MaxActions && !input.Ended(); ++action) {
        const int what = input.Byte() % 4;
        // Picked anew for each action, because an erase moves the entries. Where there are entries
        // the byte is used up even by action 0, which ignores the choice.
        Entry* entry = model.Entries.empty() ? nullptr : &model.Entries[input.Byte() % model.Entries.size()];
        if (what == 0) {
            // CheckOpen stands to the left of && so that it still runs once certain is false;
            // certain itself does not become true again.
            certain = CheckOpen(input.Bytes(input.Byte() % 24), model, certain) && certain;
        } else if (what == 1 && entry != nullptr) {
            certain = CheckOpen(FlipCase(entry->Name, input.Byte()), model, certain) && certain;
        } else if (what == 2 && entry != nullptr) {
            // Another spelling of the same entry, as a user who renames a file might make.
            const std::string renamed = FlipCase(entry->Name, input.Byte());
            // rename would replace an existing file of the new name, so a taken spelling is left
            // alone. That also covers a mask that changes no letter.
            if (model.Find(renamed) == nullptr && rename(entry->Name.c_str(), renamed.c_str()) == 0)
                entry->Name = renamed;
        } else if (what == 3 && entry != nullptr) {
            // unlink removes a link itself and leaves its target. The model's answers are not told
            // of the removal, so a later open meets the stale one.
            const int removed =
                entry->Type == Kind::Directory ? rmdir(entry->Name.c_str()) : unlink(entry->Name.c_str());
            if (removed == 0) model.Entries.erase(model.Entries.begin() + (entry - model.Entries.data()));
        }
    }
    return 0;
}

} // namespace
