#pragma once
// The folder tree of the shell's folder browser: My Computer at the top, the file
// system's root and the other mounted volumes under it, and below each the folders as
// the host spells them. Folders are read as their items are expanded; names are kept
// as exact host bytes and shown in their display form.

#include <QAbstractItemModel>
#include <QIcon>
#include <QString>
#include <memory>
#include <string>
#include <vector>

namespace plavun::shell {

// One volume shown under My Computer: where it is mounted (host bytes) and its name,
// if it has one.
struct Volume {
    std::string Path;
    QString Name;
};

class FolderTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // The text of the item that stands for the whole machine.
    static QString ComputerLabel();

    // The root "/" first, then every other mounted volume that is a directory, by path.
    static std::vector<Volume> MountedVolumes();

    // A tree over the given volumes, or over MountedVolumes() when none are given.
    explicit FolderTreeModel(QObject* parent = nullptr);
    FolderTreeModel(std::vector<Volume> volumes, QObject* parent);
    ~FolderTreeModel() override;

    // The item that stands for My Computer.
    QModelIndex ComputerIndex() const;

    // The host path of an item, without a trailing '/' except for the root "/"; empty
    // for My Computer, which has none.
    std::string PathOf(const QModelIndex& index) const;

    // The item of an absolute host path, reading the folders on the way down from the
    // volume that holds it; empty and "." names are skipped and ".." goes up one name.
    // A directory that the tree does not show (a hidden one) is added where it belongs.
    // Invalid when the path does not name a directory.
    QModelIndex IndexForPath(const std::string& hostPath);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    struct Node;

    Node* NodeOf(const QModelIndex& index) const;
    QModelIndex IndexOf(const Node* node) const;
    void Load(Node* node);
    Node* InsertChild(Node* parent, std::unique_ptr<Node> child);

    std::unique_ptr<Node> computer_;
    QIcon computerIcon_;
    QIcon volumeIcon_;
    QIcon folderIcon_;
};

} // namespace plavun::shell
