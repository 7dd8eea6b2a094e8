// The browser's folder tree over the host file system.

#include "shell/FolderTreeModel.h"

#include "fs/FileSystem.h"
#include "translit/HostNames.h"

#include <QCollator>
#include <QFile>
#include <QFileIconProvider>
#include <QLocale>
#include <QStorageInfo>
#include <algorithm>
#include <dirent.h>
#include <string_view>

namespace plavun::shell {

namespace {

// Builds a folder tree for Qt views that reads the disk only as it is needed: one root for the
// computer, the volumes below it, then their folders. Each model index carries a Node pointer,
// which NodeOf and IndexOf convert back and forth. A view's fetchMore has Load read one level;
// IndexForPath uses the same Load to walk down to a given path, and adds folders the listing left
// out through InsertChild. Both keep sibling folders in ComesBefore order and each node's row
// equal to its place among its siblings, which the indexes depend on.
enum class Kind { Computer, Volume, Folder };

// Adds a slash only where one is missing: "/" and "usr" give "/usr", "/home" and "a" give
// "/home/a".
std::string JoinPath(const std::string& parent, std::string_view name) {
    std::string path = parent;
    if (path.empty() || path.back() != '/') {
        path.push_back('/');
    }
    path.append(name);
    return path;
}

// The names of an absolute path, with empty and "." names left out and ".." taking
// back the name before it.
std::vector<std::string> PathNames(std::string_view path) {
    // Works on the text alone, without resolving links: "/a/./b/../c" gives a, c. A ".." with no
    // name before it is dropped, so the result can't climb above the root.
    std::vector<std::string> names;
    paths::ForEachPathName(path, [&](std::string_view name) {
        if (name == "..") {
            if (!names.empty()) {
                names.pop_back();
            }
        } else if (!name.empty() && name != ".") {
            names.emplace_back(name);
        }
        return true;
    });
    return names;
}

QString DisplayName(std::string_view hostName) {
    return QString::fromStdString(translit::DisplayUtf8(hostName));
}

// Built once, on first use, and shared by all comparisons. Numeric mode puts "Album 2" before
// "Album 10".
const QCollator& NameCollator() {
    static const QCollator collator = [] {
        QCollator c(QLocale(QLocale::Slovak, QLocale::Slovakia));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(true);
        return c;
    }();
    return collator;
}

} // namespace

// A parent owns its children, and the parent pointer only points back. Nodes live on the heap, so
// their addresses stay the same when the vector of children grows or shifts; the pointers held in
// model indexes rely on that.
struct FolderTreeModel::Node {
    Kind kind = Kind::Folder;
    std::string name; // the folder's own name; a volume's whole path
    std::string path; // the full host path; empty for My Computer
    QString label;
    Node* parent = nullptr;
    int row = 0;
    // Whether the children have been read. Until then hasChildren answers true, so the folder can
    // be expanded.
    bool loaded = false;
    std::vector<std::unique_ptr<Node>> children;
};

namespace {

bool ComesBefore(const QString& labelA, const std::string& nameA, const QString& labelB,
                 const std::string& nameB) {
    // Labels that differ only in case can compare equal; the byte order of the names then decides,
    // which keeps the order definite. InsertChild's binary search needs the same order that Load
    // sorts by.
    const int order = NameCollator().compare(labelA, labelB);
    return order != 0 ? order < 0 : nameA < nameB;
}

} // namespace

QString FolderTreeModel::ComputerLabel() {
    return QStringLiteral("Tento počítač");
}

std::vector<Volume> FolderTreeModel::MountedVolumes() {
    // The root is put in by hand and stays first: the loop skips it, and sorting and removing
    // duplicates start at the second element.
    std::vector<Volume> volumes{{"/", {}}};
    for (const QStorageInfo& storage : QStorageInfo::mountedVolumes()) {
        if (!storage.isValid() || !storage.isReady() || storage.isRoot()) {
            continue;
        }
        // A mount point whose name does not survive Qt's decoding is still reachable
        // from the root.
        const QString root = storage.rootPath();
        const QByteArray bytes = QFile::encodeName(root);
        if (QFile::decodeName(bytes) != root || bytes.isEmpty()) {
            continue;
        }
        std::string path = bytes.toStdString();
        if (!fs::DirectoryExists(path)) {
            continue;
        }
        volumes.push_back({std::move(path), storage.name()});
    }
    std::sort(volumes.begin() + 1, volumes.end(),
              [](const Volume& a, const Volume& b) { return a.Path < b.Path; });
    // std::unique drops only neighbouring duplicates, so the sort by path has to come first.
    volumes.erase(std::unique(volumes.begin() + 1, volumes.end(),
                              [](const Volume& a, const Volume& b) { return a.Path == b.Path; }),
                  volumes.end());
    return volumes;
}

FolderTreeModel::FolderTreeModel(QObject* parent) : FolderTreeModel(MountedVolumes(), parent) {}

FolderTreeModel::FolderTreeModel(std::vector<Volume> volumes, QObject* parent)
    : QAbstractItemModel(parent), computer_(std::make_unique<Node>()) {
    const QFileIconProvider icons;
    computerIcon_ = icons.icon(QFileIconProvider::Computer);
    volumeIcon_ = icons.icon(QFileIconProvider::Drive);
    folderIcon_ = icons.icon(QFileIconProvider::Folder);
    computer_->kind = Kind::Computer;
    computer_->label = ComputerLabel();
    // The volumes are added below, and this node has no path to read, so Load must leave it alone.
    computer_->loaded = true;
    for (Volume& volume : volumes) {
        auto node = std::make_unique<Node>();
        node->kind = Kind::Volume;
        node->name = volume.Path;
        node->path = volume.Path;
        const QString where = DisplayName(volume.Path);
        // A volume named "Data" at "/mnt/data" is shown as "Data (/mnt/data)"; without a name of
        // its own, only the path is shown.
        node->label = volume.Name.isEmpty() || volume.Name == where
                          ? where
                          : volume.Name + QStringLiteral(" (") + where + u')';
        node->parent = computer_.get();
        node->row = static_cast<int>(computer_->children.size());
        computer_->children.push_back(std::move(node));
    }
}

FolderTreeModel::~FolderTreeModel() = default;

FolderTreeModel::Node* FolderTreeModel::NodeOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : nullptr;
}

QModelIndex FolderTreeModel::IndexOf(const Node* node) const {
    if (node == nullptr) {
        return {};
    }
    return createIndex(node->row, 0, const_cast<Node*>(node));
}

QModelIndex FolderTreeModel::ComputerIndex() const {
    return IndexOf(computer_.get());
}

std::string FolderTreeModel::PathOf(const QModelIndex& index) const {
    const Node* node = NodeOf(index);
    return node != nullptr ? node->path : std::string();
}

void FolderTreeModel::Load(Node* node) {
    if (node->loaded) {
        return;
    }
    // Set before reading, so a folder that can't be opened counts as empty and isn't tried again,
    // and a view that reacts to the signals below can't start a second load.
    node->loaded = true;
    std::vector<std::unique_ptr<Node>> found;
    if (DIR* dir = opendir(node->path.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string_view name = entry->d_name;
            // Hidden folders are not shown, as the shell does by default.
            if (name.empty() || name.front() == '.') {
                // This also drops the "." and ".." entries, which would make the tree lead back
                // into itself.
                continue;
            }
            std::string path = JoinPath(node->path, name);
            // The entry type usually settles it without another file system call. A link, or an
            // entry whose type isn't reported, needs the check on its path; a link to a folder
            // thus counts as a folder.
            const bool isDir = entry->d_type == DT_DIR ||
                               ((entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) &&
                                fs::DirectoryExists(path));
            if (!isDir) {
                continue;
            }
            auto child = std::make_unique<Node>();
            child->name = std::string(name);
            child->path = std::move(path);
            child->label = DisplayName(name);
            child->parent = node;
            found.push_back(std::move(child));
        }
        closedir(dir);
    }
    // Handled apart because an insert of no rows would have a last row of -1, which
    // beginInsertRows doesn't allow.
    if (found.empty()) {
        // The expander goes away now that the folder is known to be empty.
        const QModelIndex index = IndexOf(node);
        emit dataChanged(index, index);
        return;
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return ComesBefore(a->label, a->name, b->label, b->name);
    });
    // Rows are numbered after sorting and before the nodes are published, since IndexOf builds an
    // index from the stored row.
    for (std::size_t i = 0; i < found.size(); ++i) {
        found[i]->row = static_cast<int>(i);
    }
    beginInsertRows(IndexOf(node), 0, static_cast<int>(found.size()) - 1);
    node->children = std::move(found);
    endInsertRows();
}

FolderTreeModel::Node* FolderTreeModel::InsertChild(Node* parent, std::unique_ptr<Node> child) {
    const auto at = std::lower_bound(parent->children.begin(), parent->children.end(), child,
                                     [](const auto& a, const auto& b) {
                                         return ComesBefore(a->label, a->name, b->label, b->name);
                                     });
    const int row = static_cast<int>(at - parent->children.begin());
    child->parent = parent;
    // Keeps the address for the caller, as child is empty once it has been moved into the vector.
    Node* added = child.get();
    beginInsertRows(IndexOf(parent), row, row);
    parent->children.insert(at, std::move(child));
    // The new node and those after it get new rows: inserting at row 1 among three children
    // renumbers rows 1 to 3.
    for (std::size_t i = static_cast<std::size_t>(row); i < parent->children.size(); ++i) {
        parent->children[i]->row = static_cast<int>(i);
    }
    endInsertRows();
    return added;
}

QModelIndex FolderTreeModel::IndexForPath(const std::string& hostPath) {
    if (hostPath.empty() || hostPath.front() != '/') {
        return {};
    }
    const std::vector<std::string> names = PathNames(hostPath);

    // The volume mounted deepest on the way holds the folder.
    Node* node = nullptr;
    std::size_t consumed = 0;
    for (const auto& volume : computer_->children) {
        const std::vector<std::string> volumeNames = PathNames(volume->path);
        // Whole names are compared, so "/mnt/data" matches "/mnt/data/x" but not "/mnt/database".
        // The root has no names and matches every path; the null test lets it be chosen even
        // though 0 is not greater than consumed.
        if (volumeNames.size() <= names.size() &&
            std::equal(volumeNames.begin(), volumeNames.end(), names.begin()) &&
            (node == nullptr || volumeNames.size() > consumed)) {
            node = volume.get();
            consumed = volumeNames.size();
        }
    }
    if (node == nullptr) {
        return {};
    }
    for (std::size_t i = consumed; i < names.size(); ++i) {
        // The children must be read before the search; for a folder already loaded this does
        // nothing.
        Load(node);
        const std::string& name = names[i];
        const auto it = std::find_if(node->children.begin(), node->children.end(),
                                     [&](const auto& child) { return child->name == name; });
        if (it != node->children.end()) {
            node = it->get();
            continue;
        }
        std::string path = JoinPath(node->path, name);
        // A folder can exist without being in the list: a hidden one such as ".config", one
        // created after the parent was read, or one whose parent can't be listed. It is added; if
        // the path is no folder, the search fails.
        if (!fs::DirectoryExists(path)) {
            return {};
        }
        auto child = std::make_unique<Node>();
        child->name = name;
        child->path = std::move(path);
        child->label = DisplayName(name);
        node = InsertChild(node, std::move(child));
    }
    // A node listed earlier may have been deleted from disk since, so the last folder is checked
    // once more.
    return fs::DirectoryExists(node->path) ? IndexOf(node) : QModelIndex();
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0) {
        return {};
    }
    if (!parent.isValid()) {
        // The top level has a single row, the computer; the volumes are its children.
        return row == 0 ? IndexOf(computer_.get()) : QModelIndex();
    }
    const Node* node = NodeOf(parent);
    if (static_cast<std::size_t>(row) >= node->children.size()) {
        return {};
    }
    return IndexOf(node->children[static_cast<std::size_t>(row)].get());
}

QModelIndex FolderTreeModel::parent(const QModelIndex& child) const {
    const Node* node = NodeOf(child);
    // The computer's parent is null, which IndexOf turns into the invalid index that Qt expects
    // for a top-level item.
    return node != nullptr ? IndexOf(node->parent) : QModelIndex();
}

int FolderTreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) {
        return 1;
    }
    // Counts only what has been read so far; asking for the count doesn't touch the disk.
    return static_cast<int>(NodeOf(parent)->children.size());
}

int FolderTreeModel::columnCount(const QModelIndex& /*parent*/) const {
    return 1;
}

QVariant FolderTreeModel::data(const QModelIndex& index, int role) const {
    const Node* node = NodeOf(index);
    if (node == nullptr) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return node->label;
    }
    if (role == Qt::DecorationRole) {
        switch (node->kind) {
        case Kind::Computer:
            return computerIcon_;
        case Kind::Volume:
            return volumeIcon_;
        case Kind::Folder:
            return folderIcon_;
        }
    }
    return {};
}

Qt::ItemFlags FolderTreeModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

bool FolderTreeModel::hasChildren(const QModelIndex& parent) const {
    const Node* node = NodeOf(parent);
    if (node == nullptr) {
        return true;
    }
    // An unread folder claims to have children so that its expander shows; once Load finds none,
    // the answer becomes false.
    return !node->loaded || !node->children.empty();
}

bool FolderTreeModel::canFetchMore(const QModelIndex& parent) const {
    const Node* node = NodeOf(parent);
    return node != nullptr && !node->loaded;
}

void FolderTreeModel::fetchMore(const QModelIndex& parent) {
    if (Node* node = NodeOf(parent)) {
        // Load announces the new rows itself, so no signal is needed here.
        Load(node);
    }
}

} // namespace plavun::shell
