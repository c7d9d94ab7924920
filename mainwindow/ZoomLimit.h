#pragma once

#include <QObject>
#include <QString>
#include <optional>

#include "renderer/ViewGeometry.h"

namespace quendrel {

// Where zooming in stops, as the picture cannot show more: where neighbouring columns or rows
// of the new view would be the same point of the plane, the sweep's additions of its step
// leaving a coordinate as it is; and where a gesture finds no view, its step falling below the
// smallest normal double. Every view the navigation goes to passes Allows, so every gesture
// stops there and says so; zooming out and moving the picture go on. A view typed into the
// fields is drawn as Start draws it, and Notice says where its neighbours coincide.
class TZoomLimit : public QObject {
  Q_OBJECT

 public:
  // Whether navigating from the view shown may go on to the view, never to no view. A zoom in
  // that stops is remembered with the view shown, and Stopped is emitted.
  bool Allows(const std::optional<TView>& shown, const std::optional<TView>& view);

  // What the panel says of the limit at the view shown, in one sentence: that its neighbours
  // are the same point; that they would be, a click further in, or that a zoom stopped at it;
  // empty where none of these.
  QString Notice(const std::optional<TView>& shown) const;

 signals:
  void Stopped();

 private:
  void Stop(const TView& shown, const QString& notice);

  std::optional<TView> stoppedAt_;
  QString stoppedNotice_;
};

}  // namespace quendrel
