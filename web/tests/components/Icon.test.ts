import { mount } from "@vue/test-utils";
import { describe, expect, it } from "vitest";
import Icon from "../../src/components/Icon.vue";
import { ICON_PATHS } from "../../src/components/icon-paths";

describe("Icon", () => {
  it("draws a stroked 24 by 24 outline in the text colour, hidden from assistive technology", () => {
    const svg = mount(Icon, { props: { name: "moon" } }).find("svg");
    expect(svg.attributes()).toMatchObject({
      class: "qm-icon",
      width: "16px",
      height: "16px",
      viewBox: "0 0 24 24",
      fill: "none",
      stroke: "currentColor",
      "stroke-width": "1.75",
      "stroke-linecap": "round",
      "stroke-linejoin": "round",
      "aria-hidden": "true",
    });
    expect(svg.findAll("path").map((path) => path.attributes("d"))).toEqual([ICON_PATHS.moon]);
  });

  it.each([
    ["an unknown name", "no-such-icon"],
    ["an empty name", ""],
    ["a name inherited by every object", "toString"],
  ])("falls back to the file icon for %s", (_case, name) => {
    expect(mount(Icon, { props: { name } }).find("path").attributes("d")).toBe(ICON_PATHS.file);
  });

  it.each([
    [15, "15px"],
    ["2em", "2em"],
  ])("takes the size %j as %s", (size, side) => {
    const svg = mount(Icon, { props: { name: "x", size } }).find("svg");
    expect([svg.attributes("width"), svg.attributes("height")]).toEqual([side, side]);
  });
});
