import { enableAutoUnmount, mount } from "@vue/test-utils";
import { afterEach, describe, expect, it } from "vitest";
import FolderHint from "../../src/components/FolderHint.vue";

enableAutoUnmount(afterEach);

describe("FolderHint", () => {
  it("says why the book is empty and offers each sub-folder that holds Markdown", async () => {
    const w = mount(FolderHint, {
      props: { folder: "/home/a/project", subfolders: ["docs", "guide"] },
    });
    expect(w.find("h2").text()).toBe("このフォルダには Markdown ファイルがありません");
    expect(w.text()).toContain("「project」の直下に .md ファイルが見つかりませんでした。");
    const buttons = w.findAll("button");
    expect(buttons.map((button) => button.text())).toEqual(["docs", "guide"]);
    await buttons[1]?.trigger("click");
    expect(w.emitted("open-folder")).toEqual([["/home/a/project/guide"]]);
  });

  it("asks for another folder when no sub-folder holds Markdown", () => {
    const w = mount(FolderHint, { props: { folder: "C:\\empty", subfolders: [] } });
    expect(w.findAll("button")).toHaveLength(0);
    expect(w.text()).toContain("Markdown ファイルが入った別のフォルダを開いてください。");
  });
});
