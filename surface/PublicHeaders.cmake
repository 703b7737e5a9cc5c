# The plot control's public headers: all the program (ui/) sees of the plot control, each under the
# include text it has in the control's tree ("control/Surface.h"). surface/CMakeLists.txt stages them at
# configure time as links under <build>/include/bksurface/, the only include root bkSurface, bkSurfaceWidget
# and bkSurfacePages hand on; the rest of the tree is private to the control, its tests and its benchmarks.
# They are the control (Surface), its Qt widget, its property sheet and format dialogs, and every header of
# the control those include (marked "by inclusion": not for the program to include itself; the control
# holds its parts by value, so most of its tree is public so far). scripts/check-layers.sh checks that this
# list holds every header its headers include.
set(VELMORA_SURFACE_PUBLIC_HEADERS
  control/Surface.h
  control/SurfaceFonts.h  # by inclusion
  control/SurfaceLabels.h  # by inclusion
  control/SurfaceMarkerPass.h  # by inclusion
  control/SurfaceProjection.h  # by inclusion
  control/SurfaceRenderer.h  # by inclusion
  control/SurfaceScaling.h  # by inclusion
  control/axes/Axes.h  # by inclusion
  control/axes/Axis.h  # by inclusion
  control/axes/Faces.h  # by inclusion
  control/labels/CLabelsManager.h  # by inclusion
  control/pages/FormatDialogs.h
  control/pages/MPropertyPageUtils.h  # by inclusion
  control/pages/PageServices.h  # by inclusion
  control/pages/ppgSurface.h
  control/plot/Plot.h  # by inclusion
  control/render/DeviceContext.h  # by inclusion
  control/render/DeviceImage.h  # by inclusion
  control/render/FontMapManager.h  # by inclusion
  control/render/GLHandles.h  # by inclusion
  control/render/MSurface.h  # by inclusion
  control/render/Trackball.h  # by inclusion
  format/Caption.h  # by inclusion
  format/ColorMap.h  # by inclusion
  format/Contour.h  # by inclusion
  format/Contouring.h  # by inclusion
  format/Contours.h  # by inclusion
  format/Cursor.h  # by inclusion
  format/Font.h  # by inclusion
  format/MLibFontUtils.h  # by inclusion
  format/FormatObject.h  # by inclusion
  format/FormatProperties.h  # by inclusion
  format/FormatTypes.h  # by inclusion
  format/Line.h  # by inclusion
  format/Marker.h  # by inclusion
  format/NamedColors.h  # by inclusion
  format/ObjectHolder.h  # by inclusion
  format/PropertyBag.h  # by inclusion
  format/View.h  # by inclusion
  gridding/CContourer.h  # by inclusion
  gridding/CLabel.h  # by inclusion
  gridding/CLine.h  # by inclusion
  gridding/CLineList.h  # by inclusion
  gridding/CNodes.h  # by inclusion
  gridding/CTriangulate.h  # by inclusion
  gridding/DataSet.h  # by inclusion
  gridding/DataSets.h  # by inclusion
  gridding/FillVertices.h  # by inclusion
  gridding/IInterpolator.h  # by inclusion
  gridding/Interpolators.h  # by inclusion
  gridding/InverseDistance.h  # by inclusion
  gridding/Kriging.h  # by inclusion
  gridding/MLibMaths.h  # by inclusion
  gridding/NNGridR.h  # by inclusion
  gridding/Resampling.h  # by inclusion
  gridding/TriangleList.h  # by inclusion
  widget/SurfaceWidget.h
)
