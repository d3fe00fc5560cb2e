# SPDX-License-Identifier: GPL-3.0-or-later
"""The instrument base: pymeasure's when it is installed, else a small one of this package's
own in the same style (Instrument.control, Instrument.measurement, ask, write, values) over
PyVISA with the pyvisa-py backend, enough for TunerSelector and scripts written against it."""

try:
    from pymeasure.instruments import Instrument
    from pymeasure.instruments.validators import strict_discrete_set, strict_range

    PYMEASURE = True
except ImportError:
    PYMEASURE = False

    def strict_range(value, values):
        """The value when it lies in [min, max], else ValueError (as pymeasure's)."""
        if min(values) <= value <= max(values):
            return value
        raise ValueError("Value of %s is not in range [%s,%s]" % (value, min(values), max(values)))

    def strict_discrete_set(value, values):
        """The value when it is one of values, else ValueError (as pymeasure's)."""
        if value in values:
            return value
        raise ValueError("Value of %s is not in the discrete set %s" % (value, values))

    class _VisaAdapter:
        """An open PyVISA resource; `connection` as pymeasure's VISAAdapter names it."""

        def __init__(self, resource, visa_library="@py", **kwargs):
            import pyvisa

            self.manager = pyvisa.ResourceManager(visa_library)
            self.connection = self.manager.open_resource(resource, **kwargs)

        def write(self, command):
            self.connection.write(command)

        def read(self):
            return self.connection.read()

        def ask(self, command):
            return self.connection.query(command)

        def values(self, command, separator=",", cast=float):
            out = []
            for text in self.ask(command).strip().split(separator):
                try:
                    out.append(cast(text))
                except ValueError:
                    out.append(text.strip())
            return out

        def close(self):
            self.connection.close()
            self.manager.close()

    class Instrument:
        """What TunerSelector takes from pymeasure's Instrument."""

        def __init__(self, adapter, name, includeSCPI=True, **kwargs):
            self.adapter = _VisaAdapter(adapter, **kwargs) if isinstance(adapter, str) else adapter
            self.name = name

        def write(self, command):
            self.adapter.write(command)

        def read(self):
            return self.adapter.read()

        def ask(self, command):
            return self.adapter.ask(command)

        def values(self, command, **kwargs):
            return self.adapter.values(command, **kwargs)

        def shutdown(self):
            self.adapter.close()

        @staticmethod
        def control(get_command, set_command, docs, validator=lambda v, vs: v, values=(),
                    map_values=False, get_process=lambda v: v, set_process=lambda v: v,
                    **kwargs):
            inverse = {v: k for k, v in values.items()} if isinstance(values, dict) else None

            def fget(self):
                got = self.values(get_command, **kwargs)
                if len(got) != 1:
                    return get_process(got)
                value = get_process(got[0])
                return inverse[value] if map_values and inverse is not None else value

            def fset(self, value):
                value = set_process(validator(value, values))
                if map_values and inverse is not None:
                    value = values[value]
                self.write(set_command % value)

            return property(fget, fset, doc=docs)

        @staticmethod
        def measurement(get_command, docs, values=(), map_values=None,
                        get_process=lambda v: v, **kwargs):
            def fget(self):
                got = self.values(get_command, **kwargs)
                return get_process(got[0] if len(got) == 1 else got)

            return property(fget, doc=docs)

__all__ = ["Instrument", "PYMEASURE", "strict_discrete_set", "strict_range"]
