"""Writes a scene file in the layout the scene files keep: one line per component, nested
objects indented, so a tool that edits a scene changes only the lines it means to."""
import json
def compact(v):
    return json.dumps(v, ensure_ascii=False, separators=(', ', ': '))
def fmt_obj(o, ind):
    pad = '  ' * ind
    keys = list(o.keys())
    if not any(k in ('components', 'children') for k in keys):
        return pad + compact(o)
    lines = [pad + '{']
    parts = []
    for k in keys:
        v = o[k]
        if k == 'components':
            inner = ',\n'.join(pad + '    ' + compact(c) for c in v)
            parts.append(pad + '  "components": [\n' + inner + '\n' + pad + '  ]')
        elif k == 'children':
            inner = ',\n'.join(fmt_obj(c, ind + 2) for c in v)
            parts.append(pad + '  "children": [\n' + inner + '\n' + pad + '  ]')
        else:
            parts.append(pad + '  ' + json.dumps(k) + ': ' + compact(v))
    lines.append(',\n'.join(parts))
    lines.append(pad + '}')
    return '\n'.join(lines)
def format_scene(s):
    out = ['{']
    parts = []
    for k, v in s.items():
        if k == 'objects':
            inner = ',\n'.join(fmt_obj(o, 2) for o in v)
            parts.append('  "objects": [\n' + inner + '\n  ]')
        else:
            parts.append('  ' + json.dumps(k) + ': ' + compact(v))
    out.append(',\n'.join(parts))
    out.append('}')
    return '\n'.join(out) + '\n'

