#!/usr/bin/python3
"""Writes the DXF files the import tests read, with ezdxf 0.18 (python3-ezdxf).

Run from this folder: /usr/bin/python3 make_dxf_fixtures.py
Both drawings span (0,0)-(200,100). The R2000 file states those extents, so
a 1000-pixel canvas scales it by 5; the R12 file leaves them unset (+-1e20),
as ezdxf does unless told, and imports at scale 1.
"""
import ezdxf


def tables(doc):
    doc.layers.add("RED", color=1)
    doc.layers.add("DASHED", color=5, linetype="DASHED")
    if "DASHED" not in doc.linetypes:
        doc.linetypes.add("DASHED", pattern=[0.6, 0.5, -0.1], description="Dashed __ __ __")


def block(doc):
    mark = doc.blocks.new(name="MARK", base_point=(5, 5))
    mark.add_line((5, 5), (6, 5))


def common(msp):
    msp.add_line((0, 0), (200, 100))                                  # extents
    msp.add_line((10, 10), (20, 10), dxfattribs={"color": 7})
    msp.add_circle((50, 50), 10, dxfattribs={"layer": "RED"})
    msp.add_point((30, 30))
    msp.add_solid([(0, 0), (10, 0), (0, 10), (10, 10)], dxfattribs={"color": 3})
    msp.add_line((0, 50), (100, 50), dxfattribs={"layer": "DASHED"})
    msp.add_text("Ab", dxfattribs={"height": 4, "insert": (60, 20)})
    msp.add_polyline2d([(0, 0), (20, 0), (20, 20)], close=True)
    msp.add_blockref("MARK", (10, 10), dxfattribs={"xscale": 2, "yscale": 2})


def r12():
    doc = ezdxf.new("R12")
    tables(doc)
    block(doc)
    common(doc.modelspace())
    doc.saveas("ezdxf_r12.dxf")


def r2000():
    doc = ezdxf.new("R2000")
    tables(doc)
    block(doc)
    msp = doc.modelspace()
    common(msp)
    msp.add_lwpolyline([(100, 0), (150, 0), (150, 50)], close=True)
    msp.add_ellipse((120, 60), major_axis=(20, 0), ratio=0.5)
    msp.add_open_spline([(0, 80), (10, 90), (20, 90), (30, 80)], degree=3)
    # The header's extents are taken from the model space's on saving.
    msp.dxf.extmin = (0, 0, 0)
    msp.dxf.extmax = (200, 100, 0)
    doc.saveas("ezdxf_r2000.dxf")


if __name__ == "__main__":
    r12()
    r2000()
