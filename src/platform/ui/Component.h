#pragma once
// TComponent: an object with a name and an owner. An owner destroys the components it
// owns (last created first) when it is destroyed, the way forms own their controls.

#include <QString>

#include <memory>
#include <vector>

namespace qx {

class TComponent {
public:
  explicit TComponent(TComponent* owner);
  virtual ~TComponent();
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return OwnerRef; }
  const QString& Name() const { return NameText; }
  void SetName(const QString& name) { NameText = name; }

  // The class name without namespace, as tests and handlers refer to forms ("TFrmMain").
  QString ClassName() const;

  int ComponentCount() const { return int(Owned.size()); }
  TComponent* Component(int index) const { return Owned[std::size_t(index)]; }
  // The owned component of that name (compared without regard to case), or null.
  TComponent* FindComponent(const QString& name) const;

  // Destroys the components owned so far; called by owners whose own teardown must
  // run after their components are gone.
  void DestroyComponents();

private:
  void Remove(TComponent* c);

  TComponent* OwnerRef;
  QString NameText;
  std::vector<TComponent*> Owned;
};

} // namespace qx
