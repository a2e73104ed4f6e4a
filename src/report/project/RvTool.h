#pragma once
// The base of a report designer's project editors, and of the broadcasters that hand a
// designer event to every registered editor implementing the broadcaster's interface.
// Interfaces are known by their identifiers, as a designer built apart from the library
// would know them.

#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <vector>

namespace qx {

class TDuzoProjectEditor {
public:
  virtual ~TDuzoProjectEditor() = default;
  // The editor's implementation of the interface with that identifier, or null.
  virtual void* GetInterface(const QUuid&) { return nullptr; }
};

// An editor implementing the listed event interfaces (each has its identifier as IID).
template <class... Interfaces>
class TDuzoEditorOf : public TDuzoProjectEditor, public Interfaces... {
public:
  void* GetInterface(const QUuid& iid) override {
    void* found = nullptr;
    ((found = found ? found : iid == Interfaces::IID ? static_cast<void*>(static_cast<Interfaces*>(this)) : nullptr),
     ...);
    return found;
  }
};

class TDuzoEventHandler {
public:
  virtual ~TDuzoEventHandler() = default;
  // The identifier of the interface the broadcaster implements.
  virtual QUuid InterfaceId() const = 0;
  // Lists the editor once, and only when it implements the broadcaster's interface.
  void AddEditor(TDuzoProjectEditor* editor);
  const std::vector<TDuzoProjectEditor*>& EditorList() const { return FEditorList; }

private:
  std::vector<TDuzoProjectEditor*> FEditorList;
};

// A broadcaster of interface I: every event goes to the listed editors in order.
template <class I>
class TDuzoBroadcaster : public TDuzoEventHandler, public I {
public:
  QUuid InterfaceId() const override { return I::IID; }

protected:
  template <class... P, class... A>
  void Broadcast(void (I::*event)(P...), A&&... args) {
    for (TDuzoProjectEditor* editor : EditorList())
      if (auto* target = static_cast<I*>(editor->GetInterface(I::IID))) (target->*event)(args...);
  }
  // A vote: every editor is asked; the answer is True only when all of them agree.
  template <class... P, class... A>
  bool Vote(bool (I::*event)(P...), A&&... args) {
    bool agreed = true;
    for (TDuzoProjectEditor* editor : EditorList())
      if (auto* target = static_cast<I*>(editor->GetInterface(I::IID))) agreed = (target->*event)(args...) && agreed;
    return agreed;
  }
};

// Makes the broadcaster of the class named (null: none). Empty in this program.
extern std::function<std::unique_ptr<TDuzoEventHandler>(const QString& className)> CreateEventHandlerHook;

} // namespace qx
